#include "server/RequestLog.h"

#include <charconv>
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

void append_number(std::string& to, int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    to.append(digits, end);
}

// A request's line, after its time.
void append_request(std::string& to, int table, int message, const std::string& outcome,
                    const std::string& peer) {
    if (!peer.empty()) {
        to += msg::name(message);
        to += " from ";
        to += peer;
        to += ": ";
    }
    to += "table ";
    if (table > 0) {
        append_number(to, table);
    } else {
        to += '-';
    }
    to += " msg ";
    append_number(to, message);
    to += ' ';
    to += outcome;
}

}  // namespace

struct RequestLog::Line {
    std::string text;   // a request's line: its outcome
    std::string alert;  // also for the alert stream when not empty
    // A request's line is put together by the writer: the thread that
    // serves, which every answer of a batch waits for, only hands on its
    // parts.
    bool request = false;
    long long at = 0;  // wall seconds
    int table = 0;
    int message = 0;
    std::string peer;
};

// Owned jointly by the log and its writer thread, so that a writer stuck on
// a stalled stream can be left behind without touching a destroyed log.
struct RequestLog::Shared {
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
        std::string text;  // one line's, its room kept for the next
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
            // Most lines of a batch share one second.
            long long time_of = -1;
            std::string time;
            for (const Line& line : lines) {
                if (line.request) {
                    if (line.at != time_of) {
                        time_of = line.at;
                        time = time_text(line.at);
                    }
                    text.clear();
                    text += time;
                    text += ' ';
                    append_request(text, line.table, line.message, line.text, line.peer);
                    text += '\n';
                    out->write(text.data(), static_cast<std::streamsize>(text.size()));
                    continue;
                }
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

void RequestLog::request(int table, int message, const std::string& outcome,
                         const std::string& peer) {
    if (shared_->out == nullptr) return;
    std::vector<Line> lines(1);
    Line& line = lines.front();
    line.request = true;
    line.at = util::Clock::wall_seconds();
    line.table = table;
    line.message = message;
    line.text = outcome;
    line.peer = peer;
    push_all(std::move(lines));
}

void RequestLog::requests(const std::vector<IncomingRequest>& incoming,
                          const std::vector<HandledRequest>& handled) {
    if (shared_->out == nullptr || handled.empty()) return;
    // A batch is handled within the second: its lines share one time.
    const long long now = util::Clock::wall_seconds();
    std::vector<Line> lines(handled.size());
    for (std::size_t i = 0; i < handled.size(); ++i) {
        const HandledRequest& h = handled[i];
        Line& line = lines[i];
        line.request = true;
        line.at = now;
        line.table = h.table;
        line.message = h.message;
        line.text = h.log_text;
        // A refusal names the device it came from, as request() does.
        if (h.outcome != Outcome::Accepted && i < incoming.size()) line.peer = incoming[i].peer;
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
        Line& queued = shared_->queue.emplace_back();
        queued.text = std::move(line);
        queued.alert = std::move(alert);
    }
    shared_->wake.notify_one();
}

void RequestLog::push_all(std::vector<Line> lines) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        for (Line& line : lines) {
            if (shared_->queue.size() >= shared_->capacity) {
                ++shared_->dropped;
                ++shared_->unreported;
                continue;
            }
            shared_->queue.push_back(std::move(line));
        }
    }
    shared_->wake.notify_one();
}

}  // namespace server
