#include "server/RequestLog.h"

#include <ctime>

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

std::string RequestLog::format_line(long long wall_seconds, int table, int message,
                                    const std::string& outcome) {
    const std::string table_text = table > 0 ? std::to_string(table) : "-";
    return time_text(wall_seconds) + " table " + table_text + " msg " + std::to_string(message) +
           " " + outcome;
}

void RequestLog::request(int table, int message, const std::string& outcome) {
    if (out_ == nullptr) return;
    write(format_line(util::Clock::wall_seconds(), table, message, outcome));
}

void RequestLog::note(const std::string& text) {
    if (out_ == nullptr) return;
    write(time_text(util::Clock::wall_seconds()) + " " + text);
}

void RequestLog::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    *out_ << line << '\n';
    out_->flush();
}

}  // namespace server
