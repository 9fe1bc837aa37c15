#include "server/ConsoleHost.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <thread>

namespace server {

struct ConsoleHost::Loop {
    void run() {
        thread = std::thread([this] {
            // Below the terminals, but not so far that a busy machine
            // starves the director: as the system's idle work the console's
            // pages took seconds whenever anything else was busy, and at
            // the lowest niceness they still came half as slow again,
            // while an action holds the request handler's lock. With the
            // fan-out's yields, niceness 10 kept the terminals' p99 with
            // 500 live streams within 0.96-1.33x of that without them, on
            // one server core and on two.
            setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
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
    // The director sees no result that a power cut could still take back.
    storage_->follow_commits(handler_.commit_gate());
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
