#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "server/AccessGuard.h"
#include "server/ConsoleHttp.h"
#include "server/ConsoleRoutes.h"
#include "server/ConsoleSessions.h"
#include "server/ConsoleView.h"
#include "server/EventConfig.h"
#include "server/LiveFeed.h"
#include "server/NewEvent.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"

namespace boost::asio {
class io_context;
}

namespace server {

class HandRecords;
using ConsoleOptions = ConsoleHttpOptions;

// What a console page's handlers may use. It outlives every route.
struct ConsoleContext {
    const EventConfig& event;
    RequestHandler& handler;
    AccessGuard& guard;
    LiveFeed& feed;
    ConsoleView& view;
    RequestLog& log;
    ConsoleSessions& sessions;
};

// The director's console: a web page beside the terminals' port, served on
// the console's own loop. Every page and endpoint but the login needs a
// session; every action needs the session's CSRF token. The live view is
// pushed as server-sent events.
class ConsoleServer {
public:
    // The session's cookie.
    static constexpr const char* kSessionCookie = "tt_console";

    ConsoleServer(boost::asio::io_context& io, const EventConfig& event, RequestHandler& handler,
                  AccessGuard& guard, LiveFeed& feed, ConsoleView& view, RequestLog& log,
                  ConsoleOptions options);
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Binds and serves on the loop; false (with the reason) when the
    // address is taken or invalid.
    bool open(std::string* error);
    // From any thread; ends the live streams too. No route runs after it.
    void stop();

    // Before open(): where a new event is written and who serves it.
    void set_new_event_target(NewEventTarget target) { new_event_ = std::move(target); }
    // The hand records' pages and actions; before open().
    void add_hand_records(HandRecords& records);

    // "ADDR:PORT" into its parts; false when it is not one.
    static bool parse_address(const std::string& text, std::string* address, int* port);

private:
    void add_routes();
    ConsoleResponse dispatch(const ConsoleRequest& req);
    // Session, CSRF and origin checks before any route: the refusal, or
    // nullopt when the request may go on.
    std::optional<ConsoleResponse> admit(const ConsoleRequest& req,
                                         const ConsoleRoutes::Route* route);
    ConsoleResponse log_in(const ConsoleRequest& req);
    ConsoleResponse td_action(const ConsoleRequest& req);
    ConsoleResponse answer_action(bool done, const std::string& text);
    // The live stream's events; on the stream's strand.
    std::string opening_events();
    std::string changed_events();

    // "host:port" texts a request may name in Host (and Origin, after
    // "http://").
    std::set<std::string> hosts_;
    ConsoleSessions sessions_;
    NewEventTarget new_event_;
    ConsoleContext context_;
    ConsoleRoutes routes_;
    // What the live streams have been sent; only the stream strand touches it.
    std::uint64_t published_ = 0;
    std::uint64_t guard_published_ = 0;
    std::unique_ptr<ConsoleHttp> http_;
};

}  // namespace server
