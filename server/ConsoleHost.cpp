#include "server/ConsoleHost.h"

#include <sched.h>

#include <boost/asio.hpp>
#include <thread>

namespace server {

struct ConsoleHost::Loop {
    void run() {
        thread = std::thread([this] {
            // Any thread of the terminals' that wakes takes the core from
            // it at once; at the lowest niceness instead it held on for
            // a while, and the terminals' p99 with 500 live streams open
            // was up to 1.9x that without them on two cores, 2.0x on one.
            sched_param idle{};
            sched_setscheduler(0, SCHED_IDLE, &idle);
            io.run();
        });
    }
    void stop() {
        if (!thread.joinable()) return;
        // After the closes that stopping the server queued.
        boost::asio::post(io, [this] { io.stop(); });
        thread.join();
    }

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work =
        boost::asio::make_work_guard(io);
    std::thread thread;
};

ConsoleHost::ConsoleHost(const EventConfig& event, RequestHandler& handler, RequestLog& log)
    : event_(event), handler_(handler), log_(log) {
    handler_.set_change_listener(
        [feed = feed_](const std::vector<TableChange>& changes) { feed->record(changes); });
    // A guard's listeners stay for its lifetime: this one lets go of the feed
    // when the host is gone.
    handler_.access_guard().add_listener(
        [feed = std::weak_ptr<LiveFeed>(feed_)](const AccessGuard::Notice&) {
            if (auto f = feed.lock()) f->guard_changed();
        });
}

ConsoleHost::~ConsoleHost() {
    stop();
    handler_.set_change_listener(nullptr);
}

bool ConsoleHost::start(const std::string& db_path, const ConsoleOptions& options,
                        std::string* error) {
    if (db_path == ":memory:") {
        if (error != nullptr) *error = "the console needs the database in a file";
        return false;
    }
    storage_ = Storage::open(db_path, error);
    if (!storage_) return false;
    feed_->seed(storage_->last_activity());
    view_ = std::make_unique<ConsoleView>(event_, *storage_, *feed_, handler_.access_guard());
    loop_ = std::make_unique<Loop>();
    server_ = std::make_unique<ConsoleServer>(loop_->io, event_, handler_, handler_.access_guard(),
                                              *feed_, *view_, log_, options);
    server_->set_new_event_target(new_event_);
    if (hand_records_ != nullptr) server_->add_hand_records(*hand_records_);
    if (!server_->open(error)) {
        server_.reset();
        return false;
    }
    loop_->run();
    return true;
}

void ConsoleHost::stop() {
    if (server_) server_->stop();
    if (loop_) loop_->stop();
}

}  // namespace server
