#pragma once

#include <memory>
#include <string>

#include "server/ConsoleServer.h"
#include "server/ConsoleView.h"
#include "server/EventConfig.h"
#include "server/HandRecords.h"
#include "server/LiveFeed.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"
#include "server/Storage.h"

namespace server {

// The director's console beside the terminals' server: its own connection
// to the event's database, the live feed that the request handler and the
// access guard report to, and the HTTP server on a loop of its own.
//
// That loop is one thread, scheduled as the system's idle work. Every
// change reaches every live stream: with 500 pages open, an event is 500
// sends, some 5 ms of the kernel's work on the thread that sends, ten
// times a second. On a loop the terminals use, their requests waited
// behind each burst; here the terminals' threads take the core first,
// and the console has what they leave, which on a club's server is most
// of the time.
class ConsoleHost {
public:
    ConsoleHost(const EventConfig& event, RequestHandler& handler, RequestLog& log);
    ~ConsoleHost();
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // Opens the database at `db_path` (a file: the console reads what the
    // server commits through a connection of its own), binds and serves on
    // the console's loop. False, with the reason, when any of it fails.
    bool start(const std::string& db_path, const ConsoleOptions& options, std::string* error);
    // Idempotent; the destructor calls it. After it no route runs and the
    // console's loop has ended; its sockets close with the host.
    void stop();

    LiveFeed& feed() { return *feed_; }
    // Before start(): the console's new-event page writes there and hands
    // the event to `target.serve`.
    void set_new_event_target(NewEventTarget target) { new_event_ = std::move(target); }
    // The hand records the console imports, deals and prints; before start.
    void set_hand_records(HandRecords* records) { hand_records_ = records; }

private:
    struct Loop;

    const EventConfig& event_;
    RequestHandler& handler_;
    RequestLog& log_;
    // Shared with the access guard's listener, which outlives this host.
    std::shared_ptr<LiveFeed> feed_ = std::make_shared<LiveFeed>();
    // Outlives the server: what is still queued on it lets go of the
    // server's connections when it goes.
    std::unique_ptr<Loop> loop_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<ConsoleView> view_;
    std::unique_ptr<ConsoleServer> server_;
    NewEventTarget new_event_;
    HandRecords* hand_records_ = nullptr;
};

}  // namespace server
