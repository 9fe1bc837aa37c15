#include "server/Listener.h"

#include <boost/asio.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace server {

// One accepted connection. Its handlers run on its own strand, one at a
// time: read, answer every complete request in order, read again. One timer
// guards whichever state it is in; entering a state arms it afresh.
class Listener::Connection : public std::enable_shared_from_this<Listener::Connection> {
public:
    enum class State { FirstByte, Reading, Answering, Writing, Closed };

    Connection(Listener& owner, boost::asio::ip::tcp::socket socket, std::string peer)
        : owner_(owner),
          socket_(std::move(socket)),
          deadline_(socket_.get_executor()),
          peer_(std::move(peer)) {
        ++owner_.connections_;
        received_.set_packet_limit(owner_.options_.max_request_bytes);
    }
    ~Connection() { count_out(); }

    void start() {
        enter(State::FirstByte);
        owner_.wait_for_request(shared_from_this(), &waiting_at_);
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

    void enter(State s) {
        state_ = s;
        due_ = std::chrono::steady_clock::now() + timeout_of(s);
        // The timer is moved only when the new deadline comes before the
        // one it waits for: a connection passes through four states in a
        // millisecond, and re-arming it for each cost a timer system call
        // or two per state. A wait that ends before the deadline waits on.
        if (!armed_ || due_ < armed_for_) arm(due_);
    }

    void arm(std::chrono::steady_clock::time_point at) {
        armed_ = true;
        armed_for_ = at;
        // A wait cancelled by the next one, or one that had already expired
        // when it was, belongs to an older generation and is ignored.
        const unsigned generation = ++generation_;
        deadline_.expires_at(at);
        deadline_.async_wait(
            [self = shared_from_this(), generation](const boost::system::error_code& ec) {
                if (ec || generation != self->generation_) return;
                self->armed_ = false;
                if (self->state_ == State::Closed) return;
                if (std::chrono::steady_clock::now() >= self->due_) {
                    self->handle_deadline();
                } else {
                    self->arm(self->due_);
                }
            });
    }

    void handle_deadline() {
        if (state_ == State::Closed) return;
        handle_close(std::string("deadline: ") + state_name(state_));
    }

    void read() {
        socket_.async_read_some(
            boost::asio::buffer(chunk_),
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
        received_.PushData_receive(chunk_.data(), static_cast<int>(n));
        if (state_ == State::FirstByte) enter(State::Reading);
        answer_next();
    }

    // Answers the first complete request, if any; otherwise reads on.
    void answer_next() {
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
        if (owner_.on_read_ && owner_.on_read_({&request_, peer_}, &handled)) {
            owner_.log_.request(handled.table, handled.message, handled.log_text,
                                handled.outcome == Outcome::Accepted ? std::string() : peer_);
            handle_answer(std::move(handled));
            return;
        }
        owner_.submit({{&request_, peer_}, shared_from_this()});
    }

public:
    // Runs on the connection's strand.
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

    boost::asio::any_io_executor executor() { return socket_.get_executor(); }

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
        ++generation_;
        if (!reason.empty()) owner_.log_.note("connection from " + peer_ + " closed: " + reason);
        boost::system::error_code ignored;
        deadline_.cancel();
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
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
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer deadline_;
    const std::string peer_;
    State state_ = State::FirstByte;
    unsigned generation_ = 0;
    // When the present state's time is up, and what the timer waits for.
    std::chrono::steady_clock::time_point due_{};
    std::chrono::steady_clock::time_point armed_for_{};
    bool armed_ = false;
    bool counted_out_ = false;
    RecvRemain_buffer_wy received_;
    // The request being handled; it stays here until its answer is sent.
    CommMsg_kk request_{0};
    std::array<char, 4096> chunk_{};
    // The answer on the wire; kept, so that its buffer serves the next one.
    std::string out_;
    // Its place among the connections that have not sent a whole request;
    // the owner's waiting lock guards it.
    WaitingPlace waiting_at_;
};

// The loop's objects, kept out of the header so that its includers do not
// compile Boost.Asio.
struct Listener::Net {
    Net() : acceptor(io), accept_retry(io), signals(io) {}

    void on_accept(Listener& owner, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer accept_retry;
    boost::asio::signal_set signals;
};

Listener::Listener(BatchFn on_batch, RequestLog& log, ListenerOptions options)
    : on_batch_(std::move(on_batch)),
      log_(log),
      options_(std::move(options)),
      net_(std::make_unique<Net>()) {}

boost::asio::io_context& Listener::context() {
    return net_->io;
}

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
    net_->acceptor.async_accept(
        boost::asio::make_strand(net_->io),
        [this](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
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
            net_->on_accept(*this, std::move(socket));
            accept_next();
        });
}

void Listener::Net::on_accept(Listener& owner, boost::asio::ip::tcp::socket socket) {
    boost::system::error_code ec;
    const boost::asio::ip::tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) {
        socket.close(ec);
        return;
    }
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
    std::string peer = remote.address().to_string();
    if (!owner.admit(peer)) {
        socket.close(ec);
        return;
    }
    std::make_shared<Connection>(owner, std::move(socket), std::move(peer))->start();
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
        std::vector<Pending> batch;
        {
            std::unique_lock<std::mutex> lock(queue_mutex_);
            queue_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            batch.swap(queue_);
        }
        std::vector<IncomingRequest> requests;
        requests.reserve(batch.size());
        for (auto& p : batch) requests.push_back(std::move(p.request));
        std::vector<HandledRequest> answers = on_batch_(requests);
        // One line push and one wake-up of the loop for the whole batch, not
        // one of each per request: under load those hand-offs cost more than
        // the requests. The loop's thread then starts each answer on its
        // connection's strand, at once where the strand is idle.
        log_.requests(requests, answers);
        boost::asio::post(
            net_->io, [batch = std::move(batch), answers = std::move(answers)]() mutable {
                for (std::size_t i = 0; i < batch.size() && i < answers.size(); ++i) {
                    const std::shared_ptr<Connection>& c = batch[i].connection;
                    boost::asio::dispatch(c->executor(), [c, h = std::move(answers[i])]() mutable {
                        c->handle_answer(std::move(h));
                    });
                }
            });
    }
}

void Listener::run() {
    std::thread batcher([this] { batch_loop(); });
    const int extra = options_.threads > 1 ? options_.threads - 1 : 0;
    std::vector<std::thread> pool;
    for (int i = 0; i < extra; ++i) pool.emplace_back([this] { net_->io.run(); });
    net_->io.run();
    for (auto& t : pool) t.join();
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queue_cv_.notify_one();
    batcher.join();
}

void Listener::stop() {
    boost::asio::post(net_->io, [this] {
        boost::system::error_code ignored;
        net_->acceptor.close(ignored);
        net_->accept_retry.cancel();
        net_->signals.cancel(ignored);
        net_->io.stop();
    });
}

}  // namespace server
