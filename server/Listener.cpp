#include "server/Listener.h"

#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/intrusive/list.hpp>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/CommitGate.h"

namespace server {

namespace {

enum class State { FirstByte, Reading, Answering, Writing, Closed };
constexpr int kTimedStates = 4;  // all but Closed
// A terminal's request fits in one read of this.
constexpr int kReadRoom = 512;

using DeadlineHook =
    boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// An accepted socket, closed without its own epoll_ctl(EPOLL_CTL_DEL).
// Asio takes an accepted descriptor in as it takes one handed to it, which
// might share its open file with another descriptor in the same epoll set,
// and so removes it from the set before each close. Ours come straight
// from accept() and are never duplicated, so the close alone removes them:
// one system call less per connection, as the echo floor has it.
//
// `non_blocking`: the descriptor was made so by accept4(), and Asio need
// not make it so with an ioctl of its own before the first read.
class AcceptedSocket : public boost::asio::ip::tcp::socket {
public:
    AcceptedSocket(boost::asio::ip::tcp::socket&& accepted, bool non_blocking)
        : boost::asio::ip::tcp::socket(std::move(accepted)) {
        namespace ops = boost::asio::detail::socket_ops;
        auto& state = impl_.get_implementation().state_;
        state &= ~ops::possible_dup;
        if (non_blocking) state |= ops::internal_non_blocking;
    }
};

}  // namespace

// One accepted connection, on one loop: read, answer every complete request
// in order, read again. Whichever state it is in has its deadline.
class Listener::Connection : public std::enable_shared_from_this<Listener::Connection> {
public:
    Connection(Listener& owner, Loop& loop, AcceptedSocket socket, std::string peer)
        : owner_(owner), loop_(loop), socket_(std::move(socket)), peer_(std::move(peer)) {
        ++owner_.connections_;
        received_.set_packet_limit(owner_.options_.max_request_bytes);
    }
    ~Connection() { count_out(); }

    void wait_for_request() { owner_.wait_for_request(shared_from_this(), &waiting_at_); }

    void start() {
        // Crowded out before its loop came to it.
        if (state_ == State::Closed) return;
        enter(State::FirstByte);
        read();
    }

    // From any thread: the server is full and this is the oldest
    // connection that has not sent a whole request.
    void crowd_out() {
        boost::asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->handle_close("nothing whole sent while the server was full");
        });
    }

private:
    static const char* state_name(State s) {
        switch (s) {
            case State::FirstByte:
                return "nothing sent";
            case State::Reading:
                return "request incomplete";
            case State::Answering:
                return "no answer from storage";
            case State::Writing:
                return "answer not taken";
            case State::Closed:
                break;
        }
        return "closed";
    }

    std::chrono::milliseconds timeout_of(State s) const {
        const ListenerOptions& o = owner_.options_;
        switch (s) {
            case State::FirstByte:
                return o.first_byte_timeout;
            case State::Reading:
                return o.read_timeout;
            case State::Answering:
                return o.answer_timeout;
            case State::Writing:
                return o.write_timeout;
            case State::Closed:
                break;
        }
        return std::chrono::milliseconds(0);
    }

    void enter(State s);

public:
    // From the loop's timer: this state's time is up.
    void handle_deadline() {
        if (state_ == State::Closed) return;
        handle_close(std::string("deadline: ") + state_name(state_));
    }
    std::chrono::steady_clock::time_point due() const { return due_; }

    DeadlineHook hook_;

private:
    void read() {
        // Straight into the reassembly buffer: no bounce buffer in the
        // connection, which kept it in malloc's slower large sizes.
        int room = 0;
        char* space = received_.receive_space(kReadRoom, &room);
        if (space == nullptr) {
            handle_close("no memory for the request");
            return;
        }
        socket_.async_read_some(
            boost::asio::buffer(space, static_cast<std::size_t>(room)),
            [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
                self->handle_read(ec, n);
            });
    }

    void handle_read(const boost::system::error_code& ec, std::size_t n) {
        if (state_ == State::Closed) return;
        if (ec) {
            handle_close(std::string());
            return;
        }
        received_.commit_receive(static_cast<int>(n));
        if (state_ == State::FirstByte) enter(State::Reading);
        answer_next();
    }

    // Answers the first complete request, if any; otherwise reads on.
    void answer_next();

public:
    // On the connection's loop.
    void handle_answer(HandledRequest handled) {
        if (state_ == State::Closed) return;
        SendRcvBinary_onePacket_wy::frame_compact(handled.answer, &out_);
        enter(State::Writing);
        boost::asio::async_write(
            socket_, boost::asio::buffer(out_),
            [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                self->handle_written(ec);
            });
    }

    Loop& loop() { return loop_; }

    // On the connection's loop: an answer read there, which the log has
    // not seen yet.
    void send_read(HandledRequest handled) {
        owner_.log_.request(handled.table, handled.message, handled.log_text,
                            handled.outcome == Outcome::Accepted ? std::string() : peer_);
        handle_answer(std::move(handled));
    }

private:
    void handle_written(const boost::system::error_code& ec) {
        if (state_ == State::Closed) return;
        if (ec) {
            handle_close(std::string());
            return;
        }
        enter(State::Reading);
        answer_next();
    }

    // An empty reason is an ordinary end (the peer closed); anything else is
    // logged with the peer.
    void handle_close(const std::string& reason) {
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        hook_.unlink();
        boost::system::error_code ignored;
        // After the peer's own end its close is the whole of it, as the
        // echo does: the close sends the one FIN. A connection the server
        // gives up may still hold unread bytes or a half-sent answer: the
        // shutdown ends both directions before the close.
        if (!reason.empty()) {
            owner_.log_.note("connection from " + peer_ + " closed: " + reason);
            socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        }
        socket_.close(ignored);
        // The object may live on while its request waits in the batch queue;
        // the slot is free now.
        count_out();
    }

    void count_out() {
        if (counted_out_) return;
        counted_out_ = true;
        owner_.request_arrived(&waiting_at_);
        owner_.leave(peer_);
        --owner_.connections_;
    }

    Listener& owner_;
    Loop& loop_;
    AcceptedSocket socket_;
    const std::string peer_;
    State state_ = State::FirstByte;
    // When the present state's time is up.
    std::chrono::steady_clock::time_point due_{};
    bool counted_out_ = false;
    RecvRemain_buffer_wy received_;
    // The request being handled; it stays here until its answer is sent.
    CommMsg_kk request_{0};
    // The answer on the wire; kept, so that its buffer serves the next one.
    std::string out_;
    // Its place among the connections that have not sent a whole request;
    // the owner's waiting lock guards it.
    WaitingPlace waiting_at_;
};

// One loop thread's own: its io_context (which no other thread runs, so a
// connection's handlers never need a strand) and the deadlines of its
// connections. Every connection in a state has that state's timeout, so
// each state's list is in order of due time by arrival alone: entering a
// state is an append, and one timer waits for the earliest head instead of
// a timer (and its system calls) per connection.
struct Listener::Loop {
    using Waiting = boost::intrusive::list<
        Connection, boost::intrusive::member_hook<Connection, DeadlineHook, &Connection::hook_>,
        boost::intrusive::constant_time_size<false>>;

    // Before the io_context: the connections its queued handlers hold
    // unlink themselves while it is destroyed.
    Waiting in_state[kTimedStates];
    std::size_t index = 0;  // among the listener's loops
    // This loop's own, made on its thread (ReadFnMaker).
    ReadFn on_read;
    // Answers read here that wait for a flush of what they saw, and
    // whether there are any (for the flush thread; see release_held).
    std::vector<std::pair<std::shared_ptr<Connection>, HandledRequest>> held;
    std::atomic<bool> holding{false};
    boost::asio::io_context io{1};
    // A loop without a connection yet waits for one rather than ending.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> serving{
        io.get_executor()};
    boost::asio::steady_timer deadline{io};
    bool armed = false;
    std::chrono::steady_clock::time_point armed_for{};

    void arm(std::chrono::steady_clock::time_point at);
    void expire();
};

void Listener::Connection::enter(State s) {
    state_ = s;
    due_ = std::chrono::steady_clock::now() + timeout_of(s);
    hook_.unlink();
    Loop::Waiting& list = loop_.in_state[static_cast<int>(s)];
    list.push_back(*this);
    // The timer waits for the earliest head; a wait that ends before
    // any deadline is due looks again and waits on.
    if (!loop_.armed || due_ < loop_.armed_for) loop_.arm(due_);
}

void Listener::Connection::answer_next() {
    if (received_.is_broken()) {
        handle_close(received_.is_too_large() ? "request too large" : "invalid packet header");
        return;
    }
    SendRcvBinary_onePacket_wy packet;
    if (!received_.PopOnePackage(&packet)) {
        if (received_.size() > owner_.options_.max_request_bytes) {
            handle_close("request too large");
            return;
        }
        read();
        return;
    }
    owner_.request_arrived(&waiting_at_);
    if (packet.m_buffer.m_iLen > owner_.options_.max_request_bytes) {
        handle_close("request too large");
        return;
    }
    request_ = CommMsg_kk(0);
    if (!packet.Get_CommMessage_(&request_)) {
        handle_close("packet does not decode");
        return;
    }
    enter(State::Answering);
    HandledRequest handled;
    if (loop_.on_read && loop_.on_read({&request_, peer_}, &handled)) {
        if (!owner_.may_leave(handled)) {
            owner_.hold_answer(loop_, shared_from_this(), std::move(handled));
            return;
        }
        send_read(std::move(handled));
        return;
    }
    owner_.submit({{&request_, peer_}, shared_from_this()});
}

void Listener::Loop::arm(std::chrono::steady_clock::time_point at) {
    armed = true;
    armed_for = at;
    deadline.expires_at(at);
    // A wait replaced by an earlier one ends aborted; one that had already
    // ended when it was replaced finds nothing due and arms afresh.
    deadline.async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        armed = false;
        expire();
    });
}

void Listener::Loop::expire() {
    const auto now = std::chrono::steady_clock::now();
    bool any = false;
    std::chrono::steady_clock::time_point next{};
    for (Waiting& list : in_state) {
        while (!list.empty() && list.front().due() <= now) {
            // Closing it unlinks it, and may end its last owner's hold.
            const std::shared_ptr<Connection> due = list.front().shared_from_this();
            due->handle_deadline();
        }
        if (!list.empty() && (!any || list.front().due() < next)) {
            next = list.front().due();
            any = true;
        }
    }
    if (any) arm(next);
}

// The loops, kept out of the header so that its includers do not compile
// Boost.Asio.
struct Listener::Net {
    explicit Net(int threads)
        : loops(make_loops(threads)),
          acceptor(loops.front()->io),
          accept_retry(loops.front()->io),
          signals(loops.front()->io) {}

    static std::vector<std::unique_ptr<Loop>> make_loops(int threads) {
        std::vector<std::unique_ptr<Loop>> loops;
        for (int i = 0; i < threads; ++i) {
            loops.push_back(std::make_unique<Loop>());
            loops.back()->index = static_cast<std::size_t>(i);
        }
        return loops;
    }

    void on_accept(Listener& owner, Loop& loop, AcceptedSocket socket);
    // The next connection of the backlog, taken by accept4() and dealt to
    // the next loop; false when there is none or the accept failed (which
    // the asynchronous accept then meets and reports).
    bool accept_waiting(Listener& owner);

    std::vector<std::unique_ptr<Loop>> loops;
    // One listening socket, on the first loop: connections are taken in
    // the order they came, which the oldest-first crowding relies on, and
    // dealt to the loops in turn. Sockets of their own for each loop sharing the port would
    // spread the accepting too, but lose that order and let a second
    // server share the address unnoticed.
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::ip::tcp::endpoint accepted_from;
    std::size_t next_loop = 0;
    boost::asio::steady_timer accept_retry;
    boost::asio::signal_set signals;
};

namespace {

int loop_threads(int asked) {
    if (asked > 0) return asked;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return std::clamp(usable, 1, 4);
}

}  // namespace

Listener::Listener(BatchFn on_batch, RequestLog& log, ListenerOptions options)
    : on_batch_(std::move(on_batch)),
      log_(log),
      options_(std::move(options)),
      net_(std::make_unique<Net>(loop_threads(options_.threads))) {}

Listener::~Listener() = default;

bool Listener::open(std::string* error) {
    boost::system::error_code ec;
    const boost::asio::ip::address address = boost::asio::ip::make_address(options_.address, ec);
    if (ec) {
        if (error != nullptr) *error = "not an IP address: " + options_.address;
        return false;
    }
    const boost::asio::ip::tcp::endpoint endpoint(address,
                                                  static_cast<unsigned short>(options_.port));
    net_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) net_->acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) net_->acceptor.bind(endpoint, ec);
    if (!ec) net_->acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    // Its backlog is drained without waiting (see accept_next).
    if (!ec) net_->acceptor.non_blocking(true, ec);
    if (ec) {
        if (error != nullptr) {
            *error = options_.address + ":" + std::to_string(options_.port) + ": " + ec.message();
        }
        boost::system::error_code ignored;
        net_->acceptor.close(ignored);
        return false;
    }
    if (options_.stop_on_signals) {
        net_->signals.add(SIGINT);
        net_->signals.add(SIGTERM);
        net_->signals.async_wait([this](const boost::system::error_code& e, int) {
            if (!e) stop();
        });
    }
    accept_next();
    return true;
}

void Listener::accept_next() {
    Loop& loop = *net_->loops[net_->next_loop];
    net_->next_loop = (net_->next_loop + 1) % net_->loops.size();
    // The socket belongs to the loop it is dealt to from the start.
    net_->acceptor.async_accept(
        loop.io, net_->accepted_from,
        [this, &loop](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
            if (ec == boost::asio::error::operation_aborted || !net_->acceptor.is_open()) return;
            if (ec) {
                // Out of descriptors, most likely: let connections end, then
                // retry.
                log_.note("accept failed: " + ec.message());
                net_->accept_retry.expires_after(std::chrono::milliseconds(50));
                net_->accept_retry.async_wait([this](const boost::system::error_code& e) {
                    if (!e) accept_next();
                });
                return;
            }
            net_->on_accept(*this, loop, AcceptedSocket(std::move(socket), false));
            // Whatever else waits in the backlog is taken now, not one
            // connection a turn of the loop among its other handlers: a
            // thousand terminals connecting at once otherwise wait there.
            while (net_->accept_waiting(*this)) {
            }
            accept_next();
        });
}

bool Listener::Net::accept_waiting(Listener& owner) {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const int fd = ::accept4(acceptor.native_handle(), reinterpret_cast<sockaddr*>(&from), &length,
                             SOCK_NONBLOCK);
    if (fd < 0) return false;
    Loop& next = *loops[next_loop];
    boost::asio::ip::tcp::socket socket(next.io);
    boost::system::error_code ec;
    socket.assign(
        from.ss_family == AF_INET6 ? boost::asio::ip::tcp::v6() : boost::asio::ip::tcp::v4(), fd,
        ec);
    if (ec) {
        ::close(fd);
        return true;
    }
    if (length > accepted_from.capacity()) {
        socket.close(ec);
        return true;
    }
    std::memcpy(accepted_from.data(), &from, length);
    accepted_from.resize(length);
    next_loop = (next_loop + 1) % loops.size();
    on_accept(owner, next, AcceptedSocket(std::move(socket), true));
    return true;
}

void Listener::Net::on_accept(Listener& owner, Loop& loop, AcceptedSocket socket) {
    boost::system::error_code ec;
    // When the server is full, the oldest connection that has not sent a
    // whole request makes room: a crowd of idle connections can then no
    // longer keep a tablet out, since every newcomer outlasts the oldest.
    if (owner.connections_.load() >= owner.options_.max_connections && !owner.crowd_out_oldest()) {
        socket.close(ec);
        return;
    }
    if (owner.options_.send_buffer_bytes > 0) {
        socket.set_option(
            boost::asio::socket_base::send_buffer_size(owner.options_.send_buffer_bytes), ec);
    }
    // The address accept() gave: no second system call to ask for it.
    std::string peer = accepted_from.address().to_string();
    if (!owner.admit(peer)) {
        socket.close(ec);
        return;
    }
    auto connection = std::make_shared<Connection>(owner, loop, std::move(socket), std::move(peer));
    // Listed here, in the order of accepting; all else on its own loop.
    connection->wait_for_request();
    boost::asio::post(loop.io, [connection] { connection->start(); });
}

bool Listener::admit(const std::string& peer) {
    bool log_refusal = false;
    {
        std::lock_guard<std::mutex> lock(peers_mutex_);
        PeerCount& count = peers_[peer];
        const int bound = options_.max_connections_per_address;
        if (bound <= 0 || count.open < bound) {
            ++count.open;
            return true;
        }
        log_refusal = !count.refusing;
        count.refusing = true;
    }
    if (log_refusal) {
        log_.note("connections from " + peer + " refused: " +
                  std::to_string(options_.max_connections_per_address) + " already open");
    }
    return false;
}

void Listener::leave(const std::string& peer) {
    std::lock_guard<std::mutex> lock(peers_mutex_);
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    if (--it->second.open <= 0) peers_.erase(it);
}

void Listener::wait_for_request(const std::shared_ptr<Connection>& connection,
                                WaitingPlace* place) {
    std::lock_guard<std::mutex> lock(waiting_mutex_);
    place->at = waiting_.insert(waiting_.end(), {connection, place});
    place->listed = true;
}

void Listener::request_arrived(WaitingPlace* place) {
    std::lock_guard<std::mutex> lock(waiting_mutex_);
    if (!place->listed) return;
    waiting_.erase(place->at);
    place->listed = false;
}

bool Listener::crowd_out_oldest() {
    std::shared_ptr<Connection> oldest;
    {
        std::lock_guard<std::mutex> lock(waiting_mutex_);
        while (!oldest && !waiting_.empty()) {
            // A connection being destroyed waits on this lock to leave the
            // list, so its place is still there to clear.
            oldest = waiting_.front().first.lock();
            waiting_.front().second->listed = false;
            waiting_.pop_front();
        }
    }
    if (!oldest) return false;
    oldest->crowd_out();
    return true;
}

void Listener::submit(Pending pending) {
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(pending));
    }
    queue_cv_.notify_one();
}

void Listener::batch_loop() {
    for (;;) {
        Handled handled;
        {
            std::unique_lock<std::mutex> lock(queue_mutex_);
            queue_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            handled.batch.swap(queue_);
        }
        handled.requests.reserve(handled.batch.size());
        for (auto& p : handled.batch) handled.requests.push_back(std::move(p.request));
        handled.answers = on_batch_(handled.requests);
        if (!settle_) {
            std::vector<Handled> now(1);
            now.front() = std::move(handled);
            send_answers(now);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(flush_mutex_);
            to_flush_.push_back(std::move(handled));
        }
        flush_cv_.notify_one();
    }
}

void Listener::flush_loop() {
    for (;;) {
        std::vector<Handled> handled;
        {
            std::unique_lock<std::mutex> lock(flush_mutex_);
            flush_cv_.wait(lock, [this] { return flush_stopping_ || !to_flush_.empty(); });
            // What was handled before the end is still made durable.
            if (to_flush_.empty()) return;
            handled.swap(to_flush_);
        }
        std::vector<HandledRequest*> answers;
        for (Handled& h : handled) {
            for (HandledRequest& a : h.answers) answers.push_back(&a);
        }
        settle_(answers);
        if (gate_->failed() && !failure_told_) {
            failure_told_ = true;
            log_.alert(gate_->failure() +
                       "; every request is refused until the server is restarted");
        }
        send_answers(handled);
        // After the gate has moved on: a loop that holds answers either
        // said so before this looks, or looks at the gate after it moved.
        for (const auto& loop : net_->loops) {
            if (loop->holding.load()) {
                boost::asio::post(loop->io, [this, l = loop.get()] { release_held(*l); });
            }
        }
    }
}

void Listener::send_answers(std::vector<Handled>& handled) {
    // One line push for the whole batch, and one wake-up of each loop
    // with its connections' answers, not one of each per request: under
    // load those hand-offs cost more than the requests.
    struct Answer {
        std::shared_ptr<Connection> connection;
        std::optional<HandledRequest> handled;
    };
    std::vector<std::vector<Answer>> per_loop(net_->loops.size());
    for (Handled& h : handled) {
        log_.requests(h.requests, h.answers);
        for (std::size_t i = 0; i < h.batch.size(); ++i) {
            std::shared_ptr<Connection>& c = h.batch[i].connection;
            // Even one left unanswered goes back: a connection is let go on
            // its own loop, whose deadlines it is among.
            Answer& a = per_loop[c->loop().index].emplace_back();
            a.connection = std::move(c);
            if (i < h.answers.size()) a.handled = std::move(h.answers[i]);
        }
    }
    for (std::size_t at = 0; at < per_loop.size(); ++at) {
        if (per_loop[at].empty()) continue;
        boost::asio::post(net_->loops[at]->io, [answers = std::move(per_loop[at])]() mutable {
            for (Answer& a : answers)
                if (a.handled) a.connection->handle_answer(std::move(*a.handled));
        });
    }
}

bool Listener::may_leave(HandledRequest& answer) const {
    if (!gate_ || answer.commit <= gate_->durable()) return true;
    if (!gate_->failed()) return false;
    RequestHandler::refuse_unflushed(&answer);
    return true;
}

void Listener::hold_answer(Loop& loop, std::shared_ptr<Connection> connection,
                           HandledRequest answer) {
    loop.held.emplace_back(std::move(connection), std::move(answer));
    release_held(loop);
}

void Listener::release_held(Loop& loop) {
    for (;;) {
        std::vector<std::pair<std::shared_ptr<Connection>, HandledRequest>> still;
        for (auto& [connection, answer] : loop.held) {
            if (may_leave(answer)) {
                connection->send_read(std::move(answer));
            } else {
                still.emplace_back(std::move(connection), std::move(answer));
            }
        }
        loop.held.swap(still);
        if (loop.held.empty()) {
            loop.holding.store(false);
            return;
        }
        // Said before the gate is looked at again, so that a flush that
        // moved it meanwhile and did not see this is seen here.
        loop.holding.store(true);
        if (std::none_of(loop.held.begin(), loop.held.end(),
                         [this](auto& h) { return may_leave(h.second); })) {
            return;
        }
    }
}

void Listener::set_group_commit(std::shared_ptr<CommitGate> gate, SettleFn settle) {
    if (!gate) return;
    gate_ = std::move(gate);
    settle_ = std::move(settle);
}

void Listener::set_read_handler(ReadFn on_read) {
    set_read_handlers([on_read = std::move(on_read)] { return on_read; });
}

void Listener::run() {
    std::thread batcher([this] { batch_loop(); });
    std::thread flusher;
    if (settle_) flusher = std::thread([this] { flush_loop(); });
    auto serve = [this](Loop& loop) {
        if (make_reader_) loop.on_read = make_reader_();
        loop.io.run();
        loop.on_read = nullptr;
    };
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < net_->loops.size(); ++i)
        pool.emplace_back([&serve, &loop = *net_->loops[i]] { serve(loop); });
    serve(*net_->loops.front());
    for (auto& t : pool) t.join();
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queue_cv_.notify_one();
    batcher.join();
    {
        std::lock_guard<std::mutex> lock(flush_mutex_);
        flush_stopping_ = true;
    }
    flush_cv_.notify_one();
    if (flusher.joinable()) flusher.join();
}

void Listener::stop() {
    for (std::size_t i = 0; i < net_->loops.size(); ++i) {
        Loop& loop = *net_->loops[i];
        boost::asio::post(loop.io, [this, &loop, first = i == 0] {
            boost::system::error_code ignored;
            if (first) {
                net_->acceptor.close(ignored);
                net_->accept_retry.cancel();
                net_->signals.cancel(ignored);
            }
            loop.deadline.cancel();
            loop.io.stop();
        });
    }
}

}  // namespace server
