#pragma once
// Where the tests' stand-in servers and the scoring server under test
// listen. Several test processes run at once (ctest -j, and more than one
// checkout of the repository on one machine), all on the fixed port 9975,
// so an address picked by hand collides as soon as two runs overlap.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

constexpr int kTerminalPort = 9975;

// A loopback address that no other test process on this machine is handed:
// each process owns a block of addresses derived from its pid, taken in
// turn; one where something already listens on the terminal port is
// skipped. 127.0.*.* is never handed out (nothing may pick an address by
// hand there and meet a handed-out one).
std::string loopback_address();
// The first `count` addresses of the block of process `owner`, for the
// tests that are not C++ (a shell script, a Node program): they ask with
// their own pid and stand in the same hand-out.
std::vector<std::string> loopback_addresses_for(std::uint32_t owner, int count);

// A listening TCP socket on address:port (close-on-exec, address reuse on,
// so that a test's connections still in TIME_WAIT do not keep the next
// test from binding); -1 when the address cannot be bound.
int listen_on(const std::string& address, int port, int backlog = 16);

}  // namespace test_support
