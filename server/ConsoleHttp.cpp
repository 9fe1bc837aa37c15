#include "server/ConsoleHttp.h"

#include <sched.h>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

namespace {

class Live;
class Stream;

// A whole HTTP chunk around `text`: a live stream is a chunked response.
std::shared_ptr<const std::string> chunk_of(const std::string& text) {
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", text.size());
    return std::make_shared<const std::string>(size + text + "\r\n");
}

}  // namespace

// What the connections share. Connections and pending operations hold it,
// so it lives as long as the last of them, even when the ConsoleHttp that
// made it is gone; from stop() on it calls none of the functions it was
// given, which may belong to objects that are gone.
struct ConsoleHttp::Core : std::enable_shared_from_this<ConsoleHttp::Core> {
    Core(net::io_context& io_context, ConsoleHttpOptions o, Dispatch d, EventText open_text,
         EventText change_text)
        : io(io_context),
          options(std::move(o)),
          dispatch(std::move(d)),
          opening(std::move(open_text)),
          changes(std::move(change_text)),
          acceptor(net::make_strand(io_context)),
          streams_strand(net::make_strand(io_context)),
          heartbeat(streams_strand),
          publish_timer(streams_strand) {}

    // Runs `f` unless stopping has begun; stop() waits for every `f` that
    // is running.
    template <typename F>
    bool call(F&& f) {
        std::shared_lock<std::shared_mutex> lock(calls_mutex);
        if (stopped) return false;
        f();
        return true;
    }

    void accept_next();
    void arm_heartbeat();
    // On the streams' strand.
    void fan_out(const std::shared_ptr<const std::string>& chunk);
    void publish();
    void schedule_publish();

    net::io_context& io;
    const ConsoleHttpOptions options;
    const Dispatch dispatch;
    const EventText opening;
    const EventText changes;
    tcp::acceptor acceptor;
    net::strand<net::io_context::executor_type> streams_strand;
    net::steady_timer heartbeat;
    net::steady_timer publish_timer;
    std::chrono::steady_clock::time_point last_publish{};

    std::shared_mutex calls_mutex;
    bool stopped = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> publish_pending{false};
    std::atomic<int> connections{0};
    std::atomic<int> stream_count{0};

    // Every open connection, so that stop() can close them.
    std::mutex live_mutex;
    std::map<const Live*, std::weak_ptr<Live>> live;
    // The live streams; on the streams' strand only.
    std::map<const Stream*, std::weak_ptr<Stream>> streams;
    // The first events of the streams that join before the next publish:
    // the whole state is rendered once for all of them, not once each (a
    // crowd of pages opening at once would keep a loop thread rendering
    // for seconds). On the streams' strand only.
    bool opening_rendered = false;
    std::shared_ptr<const std::string> opening_chunk;
};

namespace {

using Strand = net::strand<net::io_context::executor_type>;
// The socket and timer name their strand's type: behind the type-erased
// executor every operation would allocate a copy of the strand to track
// its work, and a slow client's every byte is an operation.
using Socket = net::basic_stream_socket<tcp, Strand>;
using Timer = net::basic_waitable_timer<std::chrono::steady_clock,
                                        net::wait_traits<std::chrono::steady_clock>, Strand>;
using TimePoint = std::chrono::steady_clock::time_point;

// An open connection, an HTTP one or a live stream: what stop() closes.
class Live {
public:
    virtual ~Live() = default;
    // From any thread.
    virtual void close_soon() = 0;

protected:
    // The timer runs on the socket's strand.
    Live(std::shared_ptr<ConsoleHttp::Core> core, Socket socket)
        : core_(std::move(core)), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

    void join_live(std::weak_ptr<Live> self) {
        std::lock_guard<std::mutex> lock(core_->live_mutex);
        core_->live[this] = std::move(self);
    }
    // The first time only: false once closed.
    bool close_once() {
        if (closed_) return false;
        closed_ = true;
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        timer_.cancel();
        count_out();
        return true;
    }
    // The connection stops counting, the first time only.
    bool count_out() {
        if (counted_out_) return false;
        counted_out_ = true;
        --core_->connections;
        std::lock_guard<std::mutex> lock(core_->live_mutex);
        core_->live.erase(this);
        return true;
    }

    std::shared_ptr<ConsoleHttp::Core> core_;
    Socket socket_;
    Timer timer_;
    bool closed_ = false;

private:
    bool counted_out_ = false;
};

// One connection: read a request within the limits and the deadline,
// answer it, and read the next one while the client keeps the connection;
// once its request is for the live stream, its socket goes to a Stream.
// Its handlers run on its own strand.
//
// A byte from a slow client costs one read and one parser step: the
// parser lives for the whole request, the buffer only grows when it is
// nearly full, and the deadline is a time the timer looks at when it
// fires, so that moving it moves no timer.
class Session : public Live, public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<ConsoleHttp::Core> core, Socket socket, std::string peer)
        : Live(std::move(core), std::move(socket)),
          buffer_(core_->options.header_limit + core_->options.body_limit),
          peer_(std::move(peer)) {}
    ~Session() override { count_out(); }

    void start() {
        join_live(weak_from_this());
        read_request();
    }

    void close_soon() override {
        net::post(socket_.get_executor(), [self = shared_from_this()] { self->handle_close(); });
    }

private:
    // The connection closes at `when` unless the deadline is moved or
    // lifted first. The timer stays armed for the earliest time it was
    // given; when it fires early it sleeps on to the deadline now set.
    void set_deadline(TimePoint when) {
        deadline_ = when;
        if (timer_armed_ && timer_at_ <= when) return;
        arm_timer(when);
    }

    void arm_timer(TimePoint when) {
        timer_armed_ = true;
        timer_at_ = when;
        const unsigned generation = ++timer_generation_;
        timer_.expires_at(when);
        timer_.async_wait([self = shared_from_this(), generation](beast::error_code ec) {
            self->handle_timer(ec, generation);
        });
    }

    void handle_timer(beast::error_code ec, unsigned generation) {
        if (ec == net::error::operation_aborted || generation != timer_generation_ || closed_) {
            return;
        }
        timer_armed_ = false;
        if (deadline_ == TimePoint::max()) return;
        if (std::chrono::steady_clock::now() >= deadline_) {
            handle_close();
            return;
        }
        arm_timer(deadline_);
    }

    void read_request() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(core_->options.header_limit));
        parser_->body_limit(core_->options.body_limit);
        // The body as it comes, so that the buffer holds at most a header
        // and one read.
        parser_->eager(true);
        set_deadline(std::chrono::steady_clock::now() + core_->options.request_timeout);
        // A kept connection's next request may be in the buffer already.
        if (buffer_.size() > 0) {
            parse();
        } else {
            read_more();
        }
    }

    void read_more() {
        const std::size_t room = buffer_.max_size() - buffer_.size();
        if (room == 0) {
            answer_and_close(431, "Request headers too large.");
            return;
        }
        // What is free already; the buffer grows only once little is left,
        // and then by enough to take many more small reads.
        const std::size_t free = buffer_.capacity() - buffer_.size();
        const std::size_t want = std::min(room, free >= 256 ? free : std::size_t{1024});
        socket_.async_read_some(buffer_.prepare(want),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->handle_bytes(ec, n);
                                });
    }

    void handle_bytes(beast::error_code ec, std::size_t n) {
        if (closed_) return;
        if (ec) {
            handle_close();
            return;
        }
        buffer_.commit(n);
        parse();
    }

    void parse() {
        for (;;) {
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more) {
                read_more();
                return;
            }
            if (ec == http::error::header_limit) {
                answer_and_close(431, "Request headers too large.");
                return;
            }
            if (ec == http::error::body_limit) {
                answer_and_close(413, "Request body too large.");
                return;
            }
            if (ec) {
                handle_close();
                return;
            }
            if (parser_->is_done()) {
                handle_request();
                return;
            }
            if (used == 0 || buffer_.size() == 0) {
                read_more();
                return;
            }
        }
    }

    void handle_request() {
        http::request<http::string_body> req = parser_->release();
        parser_.reset();
        ConsoleRequest request;
        request.method = std::string(req.method_string());
        const std::string target(req.target());
        const std::size_t q = target.find('?');
        request.path = target.substr(0, q);
        if (q != std::string::npos) request.query = target.substr(q + 1);
        for (const auto& field : req) {
            request.headers.emplace_back(std::string(field.name_string()),
                                         std::string(field.value()));
        }
        request.body = std::move(req.body());
        request.peer = peer_;
        keep_alive_ = req.keep_alive();
        version_ = req.version();

        ConsoleResponse response;
        const bool answered = core_->call([&] {
            try {
                response = core_->dispatch(request);
            } catch (...) {
                response = ConsoleResponse::refusal(500, "The console failed to answer.");
            }
        });
        if (!answered) {
            handle_close();
            return;
        }
        if (response.event_stream) {
            start_stream(response);
            return;
        }
        write_response(std::move(response));
    }

    void answer_and_close(int status, const std::string& text) {
        keep_alive_ = false;
        write_response(ConsoleResponse::refusal(status, text));
    }

    void write_response(ConsoleResponse r) {
        after_sent_ = std::move(r.after_sent);
        res_.emplace(static_cast<http::status>(r.status), version_);
        for (auto& [name, value] : r.headers) res_->set(name, value);
        if (!r.content_type.empty()) res_->set(http::field::content_type, r.content_type);
        res_->body() = std::move(r.body);
        res_->keep_alive(keep_alive_);
        res_->prepare_payload();
        set_deadline(std::chrono::steady_clock::now() + core_->options.write_timeout);
        http::async_write(socket_, *res_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->handle_written(ec);
                          });
    }

    void handle_written(beast::error_code ec) {
        res_.reset();
        if (after_sent_) std::exchange(after_sent_, nullptr)();
        if (closed_) return;
        if (ec) {
            handle_close();
            return;
        }
        if (!keep_alive_) {
            linger();
            return;
        }
        read_request();
    }

    // A client may still be sending what was refused, or more requests:
    // closed at once with bytes unread, the connection would be reset,
    // often before the client has read the answer. So the server stops
    // sending, then drops what still comes, a bounded amount for a
    // short while, and closes.
    void linger() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        set_deadline(std::chrono::steady_clock::now() +
                     std::min<std::chrono::milliseconds>(core_->options.request_timeout,
                                                         std::chrono::seconds(2)));
        buffer_.consume(buffer_.size());
        linger_left_ = core_->options.header_limit + core_->options.body_limit;
        drain();
    }

    void drain() {
        // Into the room the request had: what is dropped costs nothing more.
        const std::size_t want =
            std::min(linger_left_, std::max<std::size_t>(buffer_.capacity(), 1024));
        socket_.async_read_some(buffer_.prepare(want),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (self->closed_) return;
                                    self->linger_left_ -= std::min(n, self->linger_left_);
                                    if (ec || self->linger_left_ == 0) {
                                        self->handle_close();
                                        return;
                                    }
                                    self->drain();
                                });
    }

    void start_stream(const ConsoleResponse& r);

    void handle_close() { close_once(); }

    TimePoint deadline_ = TimePoint::max();
    TimePoint timer_at_{};
    bool timer_armed_ = false;
    unsigned timer_generation_ = 0;
    beast::flat_buffer buffer_;
    const std::string peer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> res_;
    unsigned version_ = 11;
    bool keep_alive_ = true;
    std::function<void()> after_sent_;
    std::size_t linger_left_ = 0;
};

// A live stream: the rest of a connection whose request was for it. It
// lives on the streams' strand, where every event is made, so that an
// event reaches a stream that has nothing waiting with one send straight
// from the fan-out: no post, no asynchronous operation, no timer. Only
// what the socket does not take at once waits, for an asynchronous write
// with a deadline.
class Stream : public Live, public std::enable_shared_from_this<Stream> {
public:
    Stream(std::shared_ptr<ConsoleHttp::Core> core, Socket socket)
        : Live(std::move(core), std::move(socket)) {}
    ~Stream() override {
        if (count_out()) --core_->stream_count;
    }

    // On the streams' strand: `head` first, then the stream joins the
    // others and gets its first events; whatever is published after that
    // reaches it.
    void start(std::string head) {
        join_live(weak_from_this());
        // stop() may have collected the open connections before this one
        // was among them.
        if (core_->stopping) {
            handle_close();
            return;
        }
        // The answer's head is written in the same way as the events, so
        // the socket must not block.
        beast::error_code ec;
        socket_.non_blocking(true, ec);
        if (ec) {
            handle_close();
            return;
        }
        watch_peer();
        send(std::make_shared<const std::string>(std::move(head)));
        if (!core_->opening_rendered) {
            std::string text;
            if (!core_->call([&] { text = core_->opening(); })) {
                handle_close();
                return;
            }
            core_->opening_chunk = text.empty() ? nullptr : chunk_of(text);
            core_->opening_rendered = true;
        }
        core_->streams[this] = weak_from_this();
        if (core_->opening_chunk) send(core_->opening_chunk, true);
    }

    void close_soon() override {
        net::post(core_->streams_strand, [self = shared_from_this()] { self->handle_close(); });
    }

    // On the streams' strand: one more chunk. The state a stream starts
    // with may be larger than the backlog a stream is allowed, in a large
    // event: only what waits beyond it is bounded.
    void send(const std::shared_ptr<const std::string>& chunk, bool first_state = false) {
        if (closed_) return;
        std::size_t sent = 0;
        if (queue_.empty()) {
            beast::error_code ec;
            sent = socket_.send(net::buffer(*chunk), 0, ec);
            if (ec && ec != net::error::would_block && ec != net::error::try_again) {
                handle_close();
                return;
            }
            if (sent == chunk->size()) return;
            front_sent_ = sent;
        }
        const std::size_t left = chunk->size() - sent;
        if (first_state) {
            backlog_limit_ += left;
            first_state_ = chunk;
        }
        backlog_ += left;
        if (backlog_ > backlog_limit_) {
            handle_close();
            return;
        }
        queue_.push_back(chunk);
        if (queue_.size() == 1) write_next();
    }

private:
    // A read stays pending while the stream is open: it finds at once a
    // page that has gone. An event source sends nothing after its request,
    // so anything it does send ends the stream.
    void watch_peer() {
        socket_.async_read_some(
            net::buffer(peer_byte_),
            [self = shared_from_this()](beast::error_code, std::size_t) { self->handle_close(); });
    }

    void write_next() {
        const unsigned generation = ++timer_generation_;
        timer_.expires_after(core_->options.write_timeout);
        timer_.async_wait([self = shared_from_this(), generation](beast::error_code ec) {
            if (!ec && generation == self->timer_generation_) self->handle_close();
        });
        const std::string& front = *queue_.front();
        net::async_write(socket_,
                         net::buffer(front.data() + front_sent_, front.size() - front_sent_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             self->handle_written(ec);
                         });
    }

    void handle_written(beast::error_code ec) {
        if (closed_) return;
        if (ec) {
            handle_close();
            return;
        }
        const std::size_t done = queue_.front()->size() - front_sent_;
        front_sent_ = 0;
        if (queue_.front() == first_state_) {
            backlog_limit_ -= done;
            first_state_.reset();
        }
        backlog_ -= done;
        queue_.pop_front();
        if (queue_.empty()) {
            ++timer_generation_;
            timer_.cancel();
        } else {
            write_next();
        }
    }

    // The streams' list lets go of it at its next event.
    void handle_close() {
        if (!close_once()) return;
        --core_->stream_count;
        queue_.clear();
    }

    unsigned timer_generation_ = 0;
    // Chunks not yet wholly sent; of the first, front_sent_ bytes are.
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::size_t front_sent_ = 0;
    std::size_t backlog_ = 0;
    std::size_t backlog_limit_ = core_->options.stream_backlog;
    std::shared_ptr<const std::string> first_state_;
    std::array<char, 1> peer_byte_{};
};

// The connection ends here as an HTTP one, and goes on as a stream with
// its socket, whose every operation from now on runs on the streams'
// strand.
void Session::start_stream(const ConsoleResponse& r) {
    if (core_->stream_count.fetch_add(1) >= core_->options.max_streams) {
        --core_->stream_count;
        answer_and_close(503, "Too many consoles are open.");
        return;
    }
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
        "Transfer-Encoding: chunked\r\nX-Accel-Buffering: no\r\n";
    for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    beast::error_code ec;
    const tcp::endpoint local = socket_.local_endpoint(ec);
    Socket moved(core_->streams_strand);
    if (!ec) {
        const auto handle = socket_.release(ec);
        if (!ec) moved.assign(local.protocol(), handle, ec);
    }
    if (ec) {
        --core_->stream_count;
        handle_close();
        return;
    }
    // The stream counts the connection from here on.
    ++core_->connections;
    auto stream = std::make_shared<Stream>(core_, std::move(moved));
    closed_ = true;
    timer_.cancel();
    count_out();
    net::post(core_->streams_strand,
              [stream = std::move(stream), head = std::move(head)]() mutable {
                  stream->start(std::move(head));
              });
}

}  // namespace

void ConsoleHttp::Core::accept_next() {
    acceptor.async_accept(net::make_strand(io), [core = shared_from_this()](beast::error_code ec,
                                                                            Socket socket) {
        if (ec == net::error::operation_aborted || !core->acceptor.is_open() || core->stopping) {
            return;
        }
        if (!ec) {
            beast::error_code e;
            const tcp::endpoint remote = socket.remote_endpoint(e);
            if (e || core->connections.load() >= core->options.max_connections) {
                socket.close(e);
            } else {
                ++core->connections;
                std::make_shared<Session>(core, std::move(socket), remote.address().to_string())
                    ->start();
            }
        }
        // An error here is most likely a lack of descriptors, which ends as
        // connections close: the next accept tries again.
        core->accept_next();
    });
}

void ConsoleHttp::Core::arm_heartbeat() {
    heartbeat.expires_after(options.heartbeat);
    heartbeat.async_wait([core = shared_from_this()](beast::error_code ec) {
        if (ec || core->stopping) return;
        static const std::string still_here = ": still here\n\n";
        if (!core->streams.empty()) core->fan_out(chunk_of(still_here));
        core->arm_heartbeat();
    });
}

void ConsoleHttp::Core::fan_out(const std::shared_ptr<const std::string>& chunk) {
    // An event to 500 streams is some 5 ms of sends, and a thread below
    // the terminals' in priority still often held its core to the end of
    // its time slice while a terminals' thread waited: every 32 sends it
    // lets a waiting thread go first, at the cost of a system call. With
    // it the terminals' p99 with 500 slow clients and 500 live streams
    // was 0.96-1.26x that without them (five runs), without it
    // 1.06-1.68x.
    constexpr int kSendsATurn = 32;
    int sent = 0;
    for (auto it = streams.begin(); it != streams.end();) {
        if (auto s = it->second.lock()) {
            s->send(chunk);
            if (++sent % kSendsATurn == 0) sched_yield();
            ++it;
        } else {
            it = streams.erase(it);
        }
    }
}

void ConsoleHttp::Core::schedule_publish() {
    const auto next = last_publish + options.stream_interval;
    if (std::chrono::steady_clock::now() >= next) {
        publish();
        return;
    }
    publish_timer.expires_at(next);
    publish_timer.async_wait([core = shared_from_this()](beast::error_code ec) {
        if (!ec && !core->stopping) core->publish();
    });
}

void ConsoleHttp::Core::publish() {
    publish_pending = false;
    last_publish = std::chrono::steady_clock::now();
    // A stream joining from here on needs the state as it is after what
    // this publish sends.
    opening_rendered = false;
    opening_chunk.reset();
    // Without a stream nothing is read: the next stream's first changes
    // reach back to the last ones sent, which is more than it needs, never
    // less.
    if (streams.empty()) return;
    std::string text;
    if (!call([&] { text = changes(); }) || text.empty()) return;
    fan_out(chunk_of(text));
}

ConsoleHttp::ConsoleHttp(net::io_context& io, ConsoleHttpOptions options, Dispatch dispatch,
                         EventText opening, EventText changes)
    : core_(std::make_shared<Core>(io, std::move(options), std::move(dispatch), std::move(opening),
                                   std::move(changes))) {}

ConsoleHttp::~ConsoleHttp() {
    stop();
}

bool ConsoleHttp::open(std::string* error) {
    const ConsoleHttpOptions& o = core_->options;
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(o.address, ec);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(o.port));
    if (!ec) core_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) core_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) core_->acceptor.bind(endpoint, ec);
    if (!ec) core_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error != nullptr) {
            *error = "console " + o.address + ":" + std::to_string(o.port) + ": " + ec.message();
        }
        beast::error_code ignored;
        core_->acceptor.close(ignored);
        return false;
    }
    net::post(core_->acceptor.get_executor(), [core = core_] { core->accept_next(); });
    net::post(core_->streams_strand, [core = core_] { core->arm_heartbeat(); });
    return true;
}

void ConsoleHttp::changed() {
    if (core_->stopping || core_->publish_pending.exchange(true)) return;
    net::post(core_->streams_strand, [core = core_] { core->schedule_publish(); });
}

void ConsoleHttp::stop() {
    if (core_->stopping.exchange(true)) return;
    {
        std::unique_lock<std::shared_mutex> lock(core_->calls_mutex);
        core_->stopped = true;
    }
    net::post(core_->acceptor.get_executor(), [core = core_] {
        beast::error_code ignored;
        core->acceptor.close(ignored);
    });
    net::post(core_->streams_strand, [core = core_] {
        core->heartbeat.cancel();
        core->publish_timer.cancel();
    });
    std::vector<std::shared_ptr<Live>> open;
    {
        std::lock_guard<std::mutex> lock(core_->live_mutex);
        for (const auto& [key, weak] : core_->live) {
            if (auto s = weak.lock()) open.push_back(std::move(s));
        }
    }
    for (const auto& s : open) s->close_soon();
}

int ConsoleHttp::connections() const {
    return core_->connections.load();
}

int ConsoleHttp::streams() const {
    return core_->stream_count.load();
}

}  // namespace server
