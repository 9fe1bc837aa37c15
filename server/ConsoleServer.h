#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "server/AccessGuard.h"
#include "server/ConsoleSessions.h"
#include "server/ConsoleView.h"
#include "server/EventConfig.h"
#include "server/LiveFeed.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

struct ConsoleOptions {
    std::string address = "127.0.0.1";
    int port = 8080;
    int threads = 24;
    // Open live streams (pages) at once; each holds one thread.
    int max_streams = 12;
    // A live stream sends a comment this often when nothing changes, which
    // also finds a page that has gone away.
    std::chrono::milliseconds heartbeat{5000};
};

// The director's console: a web page served over HTTP (cpp-httplib) beside
// the terminals' port. Every page and endpoint but the login needs a
// session; every action needs the session's CSRF token. The live view is
// pushed as server-sent events.
class ConsoleServer {
public:
    ConsoleServer(const EventConfig& event, RequestHandler& handler, AccessGuard& guard,
                  LiveFeed& feed, ConsoleView& view, RequestLog& log, ConsoleOptions options);
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Binds; false (with the reason) when the address is taken or invalid.
    bool open(std::string* error);
    // Serves until stop().
    void run();
    // From any thread; ends the live streams too.
    void stop();

    // "ADDR:PORT" into its parts; false when it is not one.
    static bool parse_address(const std::string& text, std::string* address, int* port);

private:
    void add_routes();
    // Session and CSRF checks before any route; true when the request may go on.
    bool admit(const httplib::Request& req, httplib::Response& res);
    void serve_events(const httplib::Request& req, httplib::Response& res);
    void log_in(const httplib::Request& req, httplib::Response& res);
    void td_action(const httplib::Request& req, httplib::Response& res);
    void answer_action(httplib::Response& res, bool done, const std::string& text);

    const EventConfig& event_;
    RequestHandler& handler_;
    AccessGuard& guard_;
    LiveFeed& feed_;
    ConsoleView& view_;
    RequestLog& log_;
    ConsoleOptions options_;
    ConsoleSessions sessions_;
    std::unique_ptr<httplib::Server> http_;
    std::atomic<int> streams_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace server
