#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace server {

// One line per request: time, table, message, outcome. Callers never pass
// the TD password or the join code; the handler's outcomes do not hold them.
class RequestLog {
public:
    // `out` null: nothing is written (tests, the load generator).
    explicit RequestLog(std::ostream* out) : out_(out) {}

    void request(int table, int message, const std::string& outcome);
    // A line that is not about one request (start, stop, TD calls).
    void note(const std::string& text);

    static std::string format_line(long long wall_seconds, int table, int message,
                                   const std::string& outcome);

private:
    void write(const std::string& line);

    std::ostream* out_;
    std::mutex mutex_;
};

}  // namespace server
