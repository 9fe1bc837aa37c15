#include "server/Listener.h"

#include <memory>
#include <thread>
#include <vector>

#include "net/RecvRemain_buffer_wy.h"
#include "net/SendRcvBinary_onePacket_wy.h"

namespace server {

// One accepted connection. Its handlers run on its own strand, one at a
// time: read, answer every complete request in order, read again.
class Listener::Connection : public std::enable_shared_from_this<Listener::Connection> {
public:
    Connection(Listener& owner, asio::ip::tcp::socket socket)
        : owner_(owner), socket_(std::move(socket)), deadline_(socket_.get_executor()) {
        ++owner_.connections_;
    }
    ~Connection() { --owner_.connections_; }

    void start() {
        arm_deadline();
        read();
    }

private:
    void arm_deadline() {
        deadline_.expires_after(owner_.options_.read_timeout);
        deadline_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            // A timer that expired just as it was cancelled still reports
            // success; a request waiting for its batch is not a stall.
            if (!ec && !self->awaiting_answer_) self->close("read timeout");
        });
    }

    void read() {
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](
                                                          const asio::error_code& ec,
                                                          std::size_t n) { self->on_read(ec, n); });
    }

    void on_read(const asio::error_code& ec, std::size_t n) {
        if (ec) {
            close(std::string());
            return;
        }
        received_.PushData_receive(chunk_.data(), static_cast<int>(n));
        answer_next();
    }

    // Answers the first complete request, if any; otherwise reads on.
    void answer_next() {
        if (received_.is_broken()) {
            close("invalid packet header");
            return;
        }
        SendRcvBinary_onePacket_wy packet;
        if (!received_.PopOnePackage(&packet)) {
            if (received_.size() > owner_.options_.max_request_bytes) {
                close("request too large");
                return;
            }
            read();
            return;
        }
        if (packet.m_buffer.m_iLen > owner_.options_.max_request_bytes) {
            close("request too large");
            return;
        }
        request_ = CommMsg_kk(0);
        if (!packet.Get_CommMessage_(&request_)) {
            close("packet does not decode");
            return;
        }
        // The time the request waits for its batch is not the peer's.
        awaiting_answer_ = true;
        deadline_.cancel();
        owner_.submit({&request_, [self = shared_from_this()](HandledRequest handled) {
                           asio::post(self->socket_.get_executor(),
                                      [self, h = std::move(handled)]() mutable {
                                          self->send_answer(std::move(h));
                                      });
                       }});
    }

    void send_answer(HandledRequest handled) {
        awaiting_answer_ = false;
        owner_.log_.request(handled.table, handled.message, handled.outcome);
        if (closed_) return;
        SendRcvBinary_onePacket_wy reply;
        reply.Put_CommMessage(&handled.answer);
        out_.assign(reply.m_buffer.m_pData, reply.m_buffer.m_pData + reply.m_buffer.m_iLen);
        asio::async_write(socket_, asio::buffer(out_),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              if (ec) {
                                  self->close(std::string());
                                  return;
                              }
                              self->arm_deadline();
                              self->answer_next();
                          });
    }

    void close(const std::string& reason) {
        if (closed_) return;
        closed_ = true;
        if (!reason.empty()) owner_.log_.request(0, 0, "closed: " + reason);
        asio::error_code ignored;
        deadline_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    Listener& owner_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    RecvRemain_buffer_wy received_;
    // The request being handled; it stays here until its answer is sent.
    CommMsg_kk request_{0};
    std::array<char, 4096> chunk_{};
    std::vector<char> out_;
    bool closed_ = false;
    bool awaiting_answer_ = false;
};

Listener::Listener(BatchFn on_batch, RequestLog& log, ListenerOptions options)
    : on_batch_(std::move(on_batch)),
      log_(log),
      options_(std::move(options)),
      acceptor_(io_),
      accept_retry_(io_),
      signals_(io_) {}

Listener::~Listener() = default;

bool Listener::open(std::string* error) {
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(options_.address, ec);
    if (ec) {
        if (error != nullptr) *error = "not an IP address: " + options_.address;
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error != nullptr) {
            *error = options_.address + ":" + std::to_string(options_.port) + ": " + ec.message();
        }
        asio::error_code ignored;
        acceptor_.close(ignored);
        return false;
    }
    if (options_.stop_on_signals) {
        signals_.add(SIGINT);
        signals_.add(SIGTERM);
        signals_.async_wait([this](const asio::error_code& e, int) {
            if (!e) stop();
        });
    }
    accept_next();
    return true;
}

void Listener::accept_next() {
    acceptor_.async_accept(asio::make_strand(io_),
                           [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
                               if (ec == asio::error::operation_aborted || !acceptor_.is_open())
                                   return;
                               if (ec) {
                                   // Out of descriptors, most likely: let connections end, then
                                   // retry.
                                   log_.note("accept failed: " + ec.message());
                                   accept_retry_.expires_after(std::chrono::milliseconds(50));
                                   accept_retry_.async_wait([this](const asio::error_code& e) {
                                       if (!e) accept_next();
                                   });
                                   return;
                               }
                               if (connections_.load() >= options_.max_connections) {
                                   asio::error_code ignored;
                                   socket.close(ignored);
                               } else {
                                   std::make_shared<Connection>(*this, std::move(socket))->start();
                               }
                               accept_next();
                           });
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
        std::vector<const CommMsg_kk*> requests;
        requests.reserve(batch.size());
        for (const auto& p : batch) requests.push_back(p.request);
        std::vector<HandledRequest> answers = on_batch_(requests);
        for (std::size_t i = 0; i < batch.size() && i < answers.size(); ++i) {
            batch[i].done(std::move(answers[i]));
        }
    }
}

void Listener::run() {
    std::thread batcher([this] { batch_loop(); });
    const int extra = options_.threads > 1 ? options_.threads - 1 : 0;
    std::vector<std::thread> pool;
    for (int i = 0; i < extra; ++i) pool.emplace_back([this] { io_.run(); });
    io_.run();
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
    asio::post(io_, [this] {
        asio::error_code ignored;
        acceptor_.close(ignored);
        accept_retry_.cancel();
        signals_.cancel(ignored);
        io_.stop();
    });
}

}  // namespace server
