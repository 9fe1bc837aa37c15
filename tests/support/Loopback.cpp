#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace test_support {

namespace {

// 127.A.B.C with A in 1..254 and C in 1..252: neither the network nor the
// broadcast address of any /24, and no 127.0.*.*.
constexpr std::uint32_t kPerLine = 252;
constexpr std::uint32_t kAddresses = 254u * 256u * kPerLine;
// A process rarely needs more (ctest runs one test a process); one that does
// runs on into the next pid's block, where the probe below still keeps it
// off addresses in use.
constexpr std::uint32_t kBlock = 63;

std::string address_at(std::uint32_t index) {
    index %= kAddresses;
    const std::uint32_t c = 1 + index % kPerLine;
    const std::uint32_t b = (index / kPerLine) % 256;
    const std::uint32_t a = 1 + index / (kPerLine * 256);
    return "127." + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}

std::string hand_out(std::uint32_t owner, std::atomic<std::uint32_t>& next) {
    std::string address;
    // Without a loopback interface nothing binds: the caller's own bind then
    // fails with the address in its message, which says more than a loop.
    for (int tries = 0; tries < 1000; ++tries) {
        address = address_at(owner * kBlock + next++);
        const int probe = listen_on(address, kTerminalPort, 1);
        if (probe < 0) continue;
        ::close(probe);
        break;
    }
    return address;
}

}  // namespace

std::string loopback_address() {
    static std::atomic<std::uint32_t> next{0};
    return hand_out(static_cast<std::uint32_t>(::getpid()), next);
}

std::vector<std::string> loopback_addresses_for(std::uint32_t owner, int count) {
    std::atomic<std::uint32_t> next{0};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(hand_out(owner, next));
    return out;
}

int listen_on(const std::string& address, int port, int backlog) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace test_support
