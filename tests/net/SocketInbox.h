#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/CommMsg_kk.h"

namespace test_support {

// Takes every message posted under "socket_receive" on the process-wide
// centre, as the main scene would, and keeps it with the posting thread.
class SocketInbox {
public:
    struct Item {
        std::unique_ptr<CommMsg_kk> msg;
        std::thread::id thread;
        bool after_mark = false;  // posted after mark() was called
    };

    SocketInbox();
    ~SocketInbox();
    SocketInbox(const SocketInbox&) = delete;
    SocketInbox& operator=(const SocketInbox&) = delete;

    // Waits until at least n messages arrived; false after a few seconds.
    bool wait_for(std::size_t n);
    std::size_t count();
    // A copy of message i's id, tag and thread (the inbox keeps the message).
    int id(std::size_t i);
    std::int64_t tag(std::size_t i);
    std::thread::id thread(std::size_t i);
    bool after_mark(std::size_t i);
    const CommMsg_kk* message(std::size_t i);

    // Called on the posting thread before a message is stored, outside the
    // inbox's lock (a test may block a receive thread in it).
    void set_hook(std::function<void(CommMsg_kk*)> hook);
    void mark();

private:
    void receive(void* object);

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Item> items_;
    std::function<void(CommMsg_kk*)> hook_;
    bool marked_ = false;
};

}  // namespace test_support
