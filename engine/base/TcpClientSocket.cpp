#include "engine/base/TcpClientSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

// Owns one descriptor; the last holder's release closes it.
class TcpClientSocket::Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

namespace {

int read_fd(int fd, char* data, int n, int flags = 0) {
    if (data == nullptr || n <= 0) return -1;
    for (;;) {
        ssize_t r = ::recv(fd, data, static_cast<size_t>(n), flags);
        if (r >= 0) return static_cast<int>(r);
        if ((flags & MSG_DONTWAIT) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TcpClientSocket::Reader::kNothingYet;
        if (errno != EINTR) return -1;
    }
}

// Handle 0 is the "closed" value, so a socket that the system numbers 0
// (stdin was closed) is moved to a higher number.
int open_stream_socket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd != 0) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    return moved;
}

}  // namespace

int TcpClientSocket::Reader::read(char* data, int n) const {
    if (descriptor_ == nullptr) return -1;
    return read_fd(descriptor_->fd(), data, n);
}

int TcpClientSocket::Reader::read_now(char* data, int n) const {
    if (descriptor_ == nullptr) return -1;
    return read_fd(descriptor_->fd(), data, n, MSG_DONTWAIT);
}

bool TcpClientSocket::Reader::wait_readable(int timeout_ms) const {
    if (descriptor_ == nullptr) return true;
    pollfd p{};
    p.fd = descriptor_->fd();
    p.events = POLLIN;
    // An interrupted wait counts as ready: the read that follows does not
    // block and says what is there.
    return ::poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) != 0;
}

void TcpClientSocket::Reader::shutdown() const {
    if (descriptor_ != nullptr) ::shutdown(descriptor_->fd(), SHUT_RDWR);
}

TcpClientSocket::~TcpClientSocket() {
    close();
}

bool TcpClientSocket::connect(const std::string& address, int port) {
    close();
    if (port <= 0 || port > 65535) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;

    int fd = open_stream_socket();
    if (fd < 0) return false;
    auto descriptor = std::make_shared<Descriptor>(fd);

    // Set before connecting: on Linux the send timeout also bounds connect().
    timeval timeout{};
    timeout.tv_sec = kSendTimeoutSeconds;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) return false;

    // An interrupted connect goes on in the background and cannot simply be
    // restarted, so any failure, EINTR included, counts as a failed connect.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) return false;

    descriptor_ = std::move(descriptor);
    handle_ = fd;
    return true;
}

int TcpClientSocket::send_all(const char* data, int len) {
    if (descriptor_ == nullptr || data == nullptr || len < 0) return -1;
    int sent = 0;
    while (sent < len) {
        // MSG_NOSIGNAL: a peer that went away gives EPIPE, not a SIGPIPE
        // that ends the process.
        ssize_t r =
            ::send(descriptor_->fd(), data + sent, static_cast<size_t>(len - sent), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        sent += static_cast<int>(r);
    }
    return sent;
}

int TcpClientSocket::read(char* data, int n) {
    if (descriptor_ == nullptr) return -1;
    return read_fd(descriptor_->fd(), data, n);
}

void TcpClientSocket::close() {
    if (descriptor_ != nullptr) {
        ::shutdown(descriptor_->fd(), SHUT_RDWR);
        descriptor_.reset();
    }
    handle_ = 0;
}

std::function<void()> TcpClientSocket::close_later() {
    handle_ = 0;
    if (descriptor_ == nullptr) return nullptr;
    return [descriptor = std::move(descriptor_)] { ::shutdown(descriptor->fd(), SHUT_RDWR); };
}

}  // namespace engine
