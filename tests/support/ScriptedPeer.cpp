/*
 * Accepts connections on one thread and serves each on a worker thread, cutting the byte stream
 * into framed JSON messages. A message is recorded under mutex_, waiters on changed_ are woken,
 * and the current responder's bytes go back on the same connection. The default responder looks
 * its answer up in answers_ by message ID. To stop, the destructor writes one byte to the wake_
 * pipe; nobody reads it, so it stays readable and wakes each polling thread.
 */
#include "support/ScriptedPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "support/Loopback.h"
#include "support/Packet.h"

namespace test_support {

namespace {

// Needs four bytes from `at` on. It starts at the highest byte: 10 01 00 00 (hex) builds 0, 0, 1,
// then 0x110 = 272. The unsigned cast keeps bytes above 0x7F from being sign-extended.
std::uint32_t get_int32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the other side into an error; otherwise SIGPIPE could end the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ScriptedPeer::ScriptedPeer(const std::string& address) : address_(address) {
    const int fd = listen_on(address, kPort);
    if (fd < 0) return;
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    // Set only once the pipe exists too, so listening() stays false when either step failed.
    listen_fd_ = fd;
    // Must come before the thread starts, so that the first request already finds the default
    // responder.
    set_responder(nullptr);
    thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer() {
    stop_ = true;
    if (wake_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    // The accepting thread goes first: it alone adds to workers_, so after this join the list is
    // final. The descriptors are closed last, as the threads poll them until they end.
    if (thread_.joinable()) thread_.join();
    for (std::thread& w : workers_)
        if (w.joinable()) w.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void ScriptedPeer::set_responder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (responder) {
        responder_ = std::move(responder);
        return;
    }
    // Runs on a worker thread with mutex_ free; it takes the lock itself, and the mutex is not
    // recursive. Looking up at each request lets a test add or change answers while connected.
    responder_ = [this](const Json::Value& request) {
        // A message that is no object, or has no integer ID, counts as ID 0.
        const int id =
            request.isObject() && request["pub_MsgID"].isInt() ? request["pub_MsgID"].asInt() : 0;
        std::function<Json::Value(const Json::Value&)> make;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& entry : answers_)
                if (entry.first == id) make = entry.second;
        }
        // Called after the lock is released, so `make` may itself use requests() or answer().
        // Without an entry the empty Reply writes nothing and leaves the connection open.
        return make ? Reply{packet(make(request)), false} : Reply{};
    };
}

void ScriptedPeer::answer(int id, const Json::Value& reply) {
    answer_with(id, [reply](const Json::Value&) { return reply; });
}

void ScriptedPeer::answer_with(int id, std::function<Json::Value(const Json::Value&)> make) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One entry per ID: a later answer replaces the earlier one.
    for (auto& entry : answers_) {
        if (entry.first == id) {
            entry.second = std::move(make);
            return;
        }
    }
    answers_.emplace_back(id, std::move(make));
}

std::vector<ScriptedPeer::Request> ScriptedPeer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<Json::Value> ScriptedPeer::requests_with_id(int id) const {
    std::vector<Json::Value> out;
    // Works on a snapshot, so messages that arrive meanwhile are not in the result. A missing ID
    // reads as 0 here too.
    for (const Request& r : requests())
        if (r.message.isObject() && r.message["pub_MsgID"].asInt() == id) out.push_back(r.message);
    return out;
}

bool ScriptedPeer::wait_for_requests(std::size_t n) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts requests of all connections together since the start, and returns false when the time
    // runs out.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= n; });
}

std::string ScriptedPeer::packet_text(const std::string& text, const std::string& tail) {
    return make_packet(text, tail);
}

std::string ScriptedPeer::packet(const Json::Value& message) {
    Json::StreamWriterBuilder b;
    // Empty indentation makes the writer put the JSON on one line.
    b["indentation"] = "";
    return packet_text(Json::writeString(b, message));
}

void ScriptedPeer::serve() {
    int number = 0;
    while (!stop_) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe is looked at before accepting, so a connection that arrives during shutdown
        // starts no new worker.
        if (fds[1].revents != 0 || stop_) return;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        ++number;
        // Finished workers stay in the list until the destructor joins them.
        workers_.emplace_back([this, fd, number] { serve_connection(fd, number); });
    }
}

void ScriptedPeer::serve_connection(int fd, int number) {
    std::string pending;
    char chunk[4096];
    bool open = true;
    while (open && !stop_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // One recv may bring several packets or part of one. Complete ones are handled in turn,
        // and the rest waits in `pending` for more bytes.
        while (pending.size() >= 8) {
            const std::uint32_t total = get_int32(pending, 0);
            const std::uint32_t tail = get_int32(pending, 4);
            // The first test must come first: with a total under 8 the unsigned `total - 8` would
            // wrap round. A total of 20 allows a tail up to 12; 13 ends the connection, as does a
            // total above 16 MiB.
            if (total < 8 || tail > total - 8 || total > (1u << 24)) {
                open = false;
                break;
            }
            if (pending.size() < total) break;
            // Total 20 with tail 2 gives 10 bytes of text. The tail is erased along with the
            // packet and not recorded.
            const std::string text = pending.substr(8, total - 8 - tail);
            pending.erase(0, total);
            Json::Value message;
            Json::CharReaderBuilder rb;
            std::string errors;
            std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
            // Text that does not parse is still recorded, as a null value, so request counts
            // include it.
            if (!reader->parse(text.data(), text.data() + text.size(), &message, &errors))
                message = Json::Value();
            Responder responder;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded before the reply is written: once the terminal has its answer, the
                // request is already visible to the test.
                requests_.push_back(Request{message, number});
                // Copied so that it can be called without the lock, which the default responder
                // takes itself.
                responder = responder_;
            }
            changed_.notify_all();
            const Reply reply = responder ? responder(message) : Reply{};
            if (!reply.bytes.empty() && !write_all(fd, reply.bytes)) open = false;
            if (reply.close_after) open = false;
        }
    }
    ::close(fd);
}

}  // namespace test_support
