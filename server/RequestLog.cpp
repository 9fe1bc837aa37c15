#include "server/RequestLog.h"

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "net/Protocol.h"
#include "server/RequestHandler.h"
#include "util/Clock.h"

namespace server {

namespace {

std::string time_text(long long wall_seconds) {
    std::time_t t = static_cast<std::time_t>(wall_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

}  // namespace

// Owned jointly by the log and its writer thread, so that a writer stuck on
// a stalled stream can be left behind without touching a destroyed log.
struct RequestLog::Shared {
    struct Line {
        std::string text;
        std::string alert;  // also for the alert stream when not empty
    };

    std::ostream* out = nullptr;
    std::ostream* alerts = nullptr;
    std::size_t capacity = 0;

    std::mutex mutex;
    std::condition_variable wake;      // lines queued, or stopping
    std::condition_variable finished;  // the writer has ended
    std::deque<Line> queue;
    long long dropped = 0;
    long long unreported = 0;
    bool stopping = false;
    bool done = false;

    void write_all() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty() || unreported > 0; });
            if (queue.empty() && unreported == 0) break;  // stopping, all written
            std::deque<Line> lines;
            lines.swap(queue);
            const long long lost = unreported;
            unreported = 0;
            lock.unlock();
            if (lost > 0) {
                *out << time_text(util::Clock::wall_seconds()) << " log: " << lost
                     << " lines dropped while the output was stalled\n";
            }
            bool alerted = false;
            for (const Line& line : lines) {
                *out << line.text << '\n';
                if (!line.alert.empty() && alerts != nullptr) {
                    *alerts << "*** " << line.alert << " ***\n";
                    alerted = true;
                }
            }
            out->flush();
            if (alerted) alerts->flush();
            lock.lock();
        }
        done = true;
        finished.notify_all();
    }
};

RequestLog::RequestLog(std::ostream* out, std::ostream* alerts, RequestLogOptions options)
    : shared_(std::make_shared<Shared>()), stop_grace_(options.stop_grace) {
    if (out == nullptr) return;
    shared_->out = out;
    shared_->alerts = alerts;
    shared_->capacity = options.capacity;
    writer_ = std::thread([shared = shared_] { shared->write_all(); });
}

RequestLog::~RequestLog() {
    if (!writer_.joinable()) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_all();
    const bool ended =
        shared_->finished.wait_for(lock, stop_grace_, [this] { return shared_->done; });
    lock.unlock();
    if (ended) {
        writer_.join();
    } else {
        writer_.detach();
    }
}

namespace {

std::string line_at(const std::string& time, int table, int message, const std::string& outcome,
                    const std::string& peer) {
    const std::string table_text = table > 0 ? std::to_string(table) : "-";
    const std::string source =
        peer.empty() ? std::string() : std::string(msg::name(message)) + " from " + peer + ": ";
    return time + " " + source + "table " + table_text + " msg " + std::to_string(message) + " " +
           outcome;
}

}  // namespace

std::string RequestLog::format_line(long long wall_seconds, int table, int message,
                                    const std::string& outcome, const std::string& peer) {
    return line_at(time_text(wall_seconds), table, message, outcome, peer);
}

void RequestLog::request(int table, int message, const std::string& outcome,
                         const std::string& peer) {
    if (shared_->out == nullptr) return;
    push(format_line(util::Clock::wall_seconds(), table, message, outcome, peer), std::string());
}

void RequestLog::requests(const std::vector<IncomingRequest>& incoming,
                          const std::vector<HandledRequest>& handled) {
    if (shared_->out == nullptr || handled.empty()) return;
    // A batch is handled within the second: its lines share one time.
    const std::string now = time_text(util::Clock::wall_seconds());
    std::vector<std::string> lines;
    lines.reserve(handled.size());
    for (std::size_t i = 0; i < handled.size(); ++i) {
        const HandledRequest& h = handled[i];
        // A refusal names the device it came from, as request() does.
        const bool named = h.outcome != Outcome::Accepted && i < incoming.size();
        lines.push_back(
            line_at(now, h.table, h.message, h.log_text, named ? incoming[i].peer : std::string()));
    }
    push_all(std::move(lines));
}

void RequestLog::note(const std::string& text) {
    if (shared_->out == nullptr) return;
    push(time_text(util::Clock::wall_seconds()) + " " + text, std::string());
}

void RequestLog::alert(const std::string& text) {
    if (shared_->out == nullptr) return;
    push(time_text(util::Clock::wall_seconds()) + " " + text, text);
}

void RequestLog::watch(AccessGuard& guard) {
    guard.add_listener([this](const AccessGuard::Notice& notice) { alert(notice.text); });
}

long long RequestLog::dropped() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->dropped;
}

void RequestLog::push(std::string line, std::string alert) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->queue.size() >= shared_->capacity) {
            ++shared_->dropped;
            ++shared_->unreported;
            return;
        }
        shared_->queue.push_back({std::move(line), std::move(alert)});
    }
    shared_->wake.notify_one();
}

void RequestLog::push_all(std::vector<std::string> lines) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        for (std::string& line : lines) {
            if (shared_->queue.size() >= shared_->capacity) {
                ++shared_->dropped;
                ++shared_->unreported;
                continue;
            }
            shared_->queue.push_back({std::move(line), std::string()});
        }
    }
    shared_->wake.notify_one();
}

}  // namespace server
