#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "server/AccessGuard.h"

namespace server {

struct HandledRequest;
struct IncomingRequest;

struct RequestLogOptions {
    // Lines queued beyond this are dropped and counted.
    std::size_t capacity = 10000;
    // How long the log waits, when it ends, for a stalled stream to take
    // the last lines before leaving them.
    std::chrono::milliseconds stop_grace{2000};
};

// One line per request: time, table, message, outcome. Callers never pass
// the TD password or the join code; the handler's outcomes do not hold them.
//
// Serving must never wait for the log: a line is put in a bounded queue
// that a thread of the log's own formats and writes out. When the streams
// stall (a pipe nobody drains, a paused terminal) the queue fills and
// further lines are dropped and counted; the writer reports the count in
// the log when the stream takes lines again.
class RequestLog {
public:
    // `out` null: nothing is written (tests, the load generator). `alerts`
    // (optional) also gets the lines that ask for the TD: standard error.
    explicit RequestLog(std::ostream* out, std::ostream* alerts = nullptr,
                        RequestLogOptions options = RequestLogOptions());
    // Writes what is queued; a stream that stays stalled is given up after
    // the grace, so that a server can stop even then.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // `peer`, when given, leads the line with the message's name and the
    // address, as the log says of a refusal: whoever reads it can find the
    // device without the table of message numbers.
    void request(int table, int message, const std::string& outcome,
                 const std::string& peer = std::string());
    // One line for each of a batch's requests, queued together: the
    // writer wakes once for them all.
    void requests(const std::vector<IncomingRequest>& incoming,
                  const std::vector<HandledRequest>& handled);
    // A line that is not about one request (start, stop, refused connections).
    void note(const std::string& text);
    // A line the TD must see (a TD call, a lockout): in the log and, framed,
    // on the alert stream.
    void alert(const std::string& text);

    // Puts each of the guard's notices (lockouts, recorder conflicts) in the
    // log as an alert, until the TD has a page that shows them.
    void watch(AccessGuard& guard);

    // Lines dropped so far because the queue was full.
    long long dropped() const;

private:
    struct Shared;
    struct Line;
    void push(std::string line, std::string alert);
    void push_all(std::vector<Line> lines);

    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds stop_grace_;
    std::thread writer_;
};

}  // namespace server
