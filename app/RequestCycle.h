#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/Clock.h"

class CommMsg_kk;
class Socket_wy;

// The conversation with the scoring server: the connection, the requests
// sent on it that may still be answered, their deadline, and which request
// each arriving message answers. The main scene holds one and forwards its
// request-cycle members to it.
//
// Answers are paired with requests by kind, not by order: a request is
// answered by a message of its own ID (or, for the requests that expect no
// answer, by what our server sends back after them), and a note (999) is
// shown whenever something on the connection is pending. Anything else is
// dropped and logged with its ID, so that a faulty server can neither take
// the answer owed to a later request nor make a handler act on a message
// nobody asked for.
class RequestCycle {
public:
    using TimePoint = util::Clock::TimePoint;
    // An answer that has not come by then will not come.
    static constexpr int kAnswerTimeoutSeconds = 10;

    // The request an applied message answers.
    struct Request {
        int id = 0;
        int board = 0;  // key 25 as an integer; 0 when the request names none
    };

    // What the cycle needs from its owner.
    class Host {
    public:
        virtual ~Host() = default;
        // `msg` answers `request`: dispatch it to its handler.
        virtual void apply_answer(CommMsg_kk* msg, const Request& request) = 0;
        // No connection could be opened, or a request could not be sent.
        virtual void connection_failed() = 0;
        // Register for (true) or leave (false) the socket's notification.
        virtual void listen(bool on) = 0;
    };

    RequestCycle(Socket_wy& socket, Host& host);
    ~RequestCycle();
    RequestCycle(const RequestCycle&) = delete;
    RequestCycle& operator=(const RequestCycle&) = delete;

    // What follows a connect: waiting for whatever the server sends, or a
    // request at once (its answer is then read as a sent request's is).
    enum class Next { Listen, Send };
    // Closes what is open and connects; false (and the host told) when no
    // connection could be made.
    bool connect(const std::string& address, int port, Next next = Next::Listen);
    // Gives the connection up: what it still owed is forgotten, and its
    // answers arriving later are stale.
    void close();
    // Connects if needed and sends; the request then waits for its answer.
    bool send(CommMsg_kk* msg, const std::string& address, int port);
    // A message the receive thread posted, on the UI thread; takes `posted`.
    void receive(CommMsg_kk* posted);
    // Requests on the current connection that may still be answered.
    int awaited() const;

    // --- the ledger on its own, without a socket -----------------------
    enum class Verdict { Apply, Unmatched, Stale };
    struct Match {
        Verdict verdict = Verdict::Unmatched;
        Request request;
    };
    // The requests for which a server built to the protocol sends nothing.
    static bool is_one_way(int requestId);
    // Whether a message of `answerId` can be the answer to `requestId`.
    static bool may_answer(int requestId, int answerId);

    void note_sent(int id, int board, std::int64_t connection, TimePoint now);
    // Which request a message of `answerId` on `connection` answers.
    Match match(int answerId, std::int64_t connection, TimePoint now);
    // Drops what is past its deadline. Returns the connections that owed
    // an answer to a request expecting one and must be given up.
    std::vector<std::int64_t> expire(TimePoint now);
    int awaited(std::int64_t connection, TimePoint now) const;
    std::optional<TimePoint> next_deadline() const;
    // The connection was given up: its answers are stale from now on.
    void forget(std::int64_t connection);

private:
    struct Entry {
        int id = 0;
        int board = 0;
        std::int64_t connection = 0;
        TimePoint deadline{};
        bool one_way = false;
        bool answered = false;  // took a message of its own kind
        bool noted = false;     // a note was counted as its answer
        bool open() const { return !answered && !noted; }
    };

    Entry* oldest_open(std::int64_t connection, TimePoint now, bool two_way_only);
    // Closes the socket once nothing on it is awaited; the answered entries
    // stay until their deadline, so that a note that came in the same burst
    // as its answer is still shown.
    void release_if_done();
    void arm_deadline();
    void on_deadline();
    // Closes the socket but goes on listening: a message the receive thread
    // had already read from it when it closed (the note behind an answer)
    // still arrives, and is matched by its connection's tag.
    void close_socket();
    void set_listening(bool on);
    // connect(), with the receive thread started at once or, for a
    // connection opened to send a request, only if the loop's hold for its
    // answers ends with the connection still open.
    bool open(const std::string& address, int port, bool read_after_send);

    Socket_wy& socket_;
    Host& host_;
    bool listening_ = false;
    std::vector<Entry> entries_;
    // Connections given up recently, so that their late answers are told
    // apart from answers nobody asked for in the log.
    std::vector<std::int64_t> given_up_;
};
