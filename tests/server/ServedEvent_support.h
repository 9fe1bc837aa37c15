#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ServerTest_support.h"
#include "server/Listener.h"
#include "server/RequestLog.h"

namespace servertest {

constexpr int kPort = 9975;

// An event served on one loopback address for the life of a test, on a
// private in-memory database.
class ServedEvent {
public:
    // `options.address` and `options.port` are set from `address`. With
    // `reads_at_once`, requests that only read are answered without the
    // batch, as the server program has them.
    explicit ServedEvent(const std::string& address,
                         server::ListenerOptions options = server::ListenerOptions(),
                         server::EventConfig event = demo_event(), bool reads_at_once = false);
    ~ServedEvent();
    ServedEvent(const ServedEvent&) = delete;
    ServedEvent& operator=(const ServedEvent&) = delete;

    bool opened() const { return opened_; }
    HandlerFixture& fixture() { return fixture_; }
    server::Listener& listener() { return *listener_; }
    server::AccessGuard& guard() { return fixture_.handler->access_guard(); }

    // While held, the batch thread waits before each batch, as it would on a
    // database that another program keeps locked.
    void hold_batches();
    void release_batches();

private:
    HandlerFixture fixture_;
    server::RequestLog log_;
    std::unique_ptr<server::Listener> listener_;
    std::thread thread_;
    bool opened_ = false;
    std::mutex hold_mutex_;
    std::condition_variable hold_cv_;
    bool held_ = false;
};

// Polls `done` until it holds or about `ms` milliseconds have passed.
bool wait_until(const std::function<bool()>& done, int ms = 5000);

}  // namespace servertest
