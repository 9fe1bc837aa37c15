#pragma once

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"

namespace test_support {

// A stand-in scoring server for scenario tests: listens on one loopback
// address at the terminal's fixed port, records every message the terminal
// sends (in order, with the connection it came on) and answers each with
// what the test's responder returns. Runs on its own thread, so the terminal
// can run its loop on the test thread.
class ScriptedPeer {
public:
    static constexpr int kPort = kTerminalPort;

    struct Request {
        Json::Value message;
        int connection = 0;  // 1 for the first connection, 2 for the next, ...
    };
    // What to do after a request: bytes to write (any number of packets, or
    // a malformed stream), then optionally close the connection.
    struct Reply {
        std::string bytes;
        bool close_after = false;
    };
    using Responder = std::function<Reply(const Json::Value& request)>;

    explicit ScriptedPeer(const std::string& address);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool listening() const { return listen_fd_ >= 0; }
    const std::string& address() const { return address_; }

    // Replaces the responder; without one every request goes unanswered.
    void set_responder(Responder responder);
    // The default responder: answers each message ID with the prepared
    // answer for it (a JSON object, "pub_MsgID" included), others unanswered.
    void answer(int id, const Json::Value& reply);
    void answer_with(int id, std::function<Json::Value(const Json::Value&)> make);

    std::vector<Request> requests() const;
    std::vector<Json::Value> requests_with_id(int id) const;
    // Waits (real time, 20 s at most) until `n` requests arrived.
    bool wait_for_requests(std::size_t n) const;
    int connections_accepted() const { return accepted_.load(); }

    // One framed packet: total and tail length, the text, the tail.
    static std::string packet(const Json::Value& message);
    static std::string packet_text(const std::string& text, const std::string& tail = "");

private:
    void serve();
    void serve_connection(int fd, int number);

    std::string address_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Request> requests_;
    Responder responder_;
    std::vector<std::pair<int, std::function<Json::Value(const Json::Value&)>>> answers_;
};

}  // namespace test_support
