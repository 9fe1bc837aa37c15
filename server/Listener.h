#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/CommMsg_kk.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"

namespace server {

class CommitGate;

struct ListenerOptions {
    std::string address = "127.0.0.1";
    int port = 9975;
    // Every state of a connection has its deadline, so that no peer can
    // hold a connection by stalling in one of them. A terminal sends its
    // request as soon as it has connected.
    std::chrono::milliseconds first_byte_timeout{3000};
    // A request begun (or, after an answer, the next one) that is not
    // complete by then.
    std::chrono::milliseconds read_timeout{10000};
    // A request whose answer the batch thread has not produced by then (the
    // database held by another program, most likely); the request is still
    // handled, only its connection is given up.
    std::chrono::milliseconds answer_timeout{30000};
    // An answer the peer has not taken by then (it does not read).
    std::chrono::milliseconds write_timeout{10000};
    // Loop threads, each with connections of its own; 0: one for each core
    // the process may run on, at most 4.
    int threads = 0;
    // Connections beyond this are closed at once instead of exhausting
    // descriptors the others need.
    // When they are all open, the oldest connection that has not yet sent
    // a whole request is closed to admit the new one.
    int max_connections = 4000;
    // An event network gives each tablet its own address, and a terminal
    // opens one connection per request: more than this from one address is
    // a peer trying to crowd out the others. 0: no bound.
    int max_connections_per_address = 32;
    // The kernel's send buffer of each connection, 0 for the system's
    // (which grows to megabytes for a peer that does not read). Tests make
    // it small, so that such a peer backs the answers up within a few
    // hundred of them.
    int send_buffer_bytes = 0;
    // A request larger than this is not one a terminal sends.
    int max_request_bytes = 64 * 1024;
    bool stop_on_signals = false;  // SIGINT and SIGTERM end run()
};

// The TCP side: accepts connections, cuts packets, hands each decoded
// request with its peer's address to the batch function and sends its
// answer back on the same connection, any number of times until the peer
// closes.
//
// Requests go through one queue to one batch thread: whatever arrived
// while the previous batch was being handled is handled as the next batch,
// so under load many requests share one commit (one disk flush) and no
// answer leaves before the commit that it reports. With group commit the
// answers then wait on a flush thread until what they report is durable,
// one flush for whatever batches came meanwhile, while the batch thread
// handles the next.
class Listener {
public:
    using BatchFn = std::function<std::vector<HandledRequest>(const std::vector<IncomingRequest>&)>;

    // Answers a request at once on the loop's thread, or returns false to
    // leave it to the batch (RequestHandler::try_handle_read).
    using ReadFn = std::function<bool(const IncomingRequest&, HandledRequest*)>;
    // Makes one loop's ReadFn, on that loop's thread before it serves: what
    // it holds (a database connection of its own) stays on that thread, and
    // is let go there when the loop ends.
    using ReadFnMaker = std::function<ReadFn()>;
    // Returns once what the answers of one or more batches report is
    // durable, or has turned them into refusals (RequestHandler::
    // await_durable).
    using SettleFn = std::function<void(const std::vector<HandledRequest*>&)>;

    Listener(BatchFn on_batch, RequestLog& log, ListenerOptions options);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens; false (with the reason) when the address is taken
    // or invalid.
    bool open(std::string* error);
    // Requests that only read need not wait for the batch thread and back:
    // this is asked first for each request. Before run().
    void set_read_handler(ReadFn on_read);
    // The same with a handler of each loop's own. Before run().
    void set_read_handlers(ReadFnMaker make) { make_reader_ = std::move(make); }
    // Group commit: each batch's answers go through `settle` on the flush
    // thread; an answer read on a loop waits there until `gate` says that
    // the commit it names (HandledRequest::commit) is durable. Before run().
    void set_group_commit(std::shared_ptr<CommitGate> gate, SettleFn settle);
    // Serves until stop() (or a signal with stop_on_signals).
    void run();
    // From any thread.
    void stop();

    int connections() const { return connections_.load(); }

private:
    class Connection;
    struct Loop;
    struct Net;
    struct Pending {
        IncomingRequest request;
        std::shared_ptr<Connection> connection;  // its answer goes back there
    };
    void accept_next();
    // Counts a connection from `peer` in; false when the address is at its bound.
    bool admit(const std::string& peer);
    // A connection's place among those that have not sent a whole request.
    struct WaitingPlace;
    using Waiting = std::list<std::pair<std::weak_ptr<Connection>, WaitingPlace*>>;
    struct WaitingPlace {
        Waiting::iterator at;
        bool listed = false;
    };
    void wait_for_request(const std::shared_ptr<Connection>& connection, WaitingPlace* place);
    // Idempotent.
    void request_arrived(WaitingPlace* place);
    // False when every open connection has sent a whole request.
    bool crowd_out_oldest();
    void leave(const std::string& peer);
    void submit(Pending pending);
    void batch_loop();
    // A batch handled and committed, its answers not yet sent.
    struct Handled {
        std::vector<Pending> batch;
        std::vector<IncomingRequest> requests;
        std::vector<HandledRequest> answers;
    };
    void flush_loop();
    // Logs them and hands each answer to its connection's loop.
    void send_answers(std::vector<Handled>& handled);
    // Whether a read's answer may leave now; when it never may, it is made
    // a refusal that may.
    bool may_leave(HandledRequest& answer) const;
    // On the loop's thread.
    void hold_answer(Loop& loop, std::shared_ptr<Connection> connection, HandledRequest answer);
    void release_held(Loop& loop);

    BatchFn on_batch_;
    ReadFnMaker make_reader_;
    RequestLog& log_;
    ListenerOptions options_;
    // Declared before the io_context: connections still queued in it count
    // themselves out while it is destroyed.
    std::atomic<int> connections_{0};
    std::mutex peers_mutex_;
    struct PeerCount {
        int open = 0;
        bool refusing = false;  // the refusal is logged once per crowding
    };
    // Hashed: every connection goes in and out of it, and a tree of a
    // thousand addresses cost a dozen text comparisons each way.
    std::unordered_map<std::string, PeerCount> peers_;
    // Connections yet to send a whole request, oldest first.
    std::mutex waiting_mutex_;
    Waiting waiting_;
    std::unique_ptr<Net> net_;

    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::vector<Pending> queue_;
    bool stopping_ = false;

    std::shared_ptr<CommitGate> gate_;
    SettleFn settle_;
    // Batches waiting for the flush thread, oldest first.
    std::mutex flush_mutex_;
    std::condition_variable flush_cv_;
    std::vector<Handled> to_flush_;
    bool flush_stopping_ = false;
    // The flush thread's: the failure is said once.
    bool failure_told_ = false;
};

}  // namespace server
