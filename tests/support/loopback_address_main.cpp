// loopback-address PID [COUNT]: prints, one a line, the first COUNT
// addresses handed out to process PID, so that the shell and Node tests
// take their addresses from the same blocks as the C++ tests.
#include <cstdio>
#include <cstdlib>

#include "support/Loopback.h"

int main(int argc, char** argv) {
    const long owner = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1;
    if (owner <= 0 || count < 1 || count > 63) {
        std::fprintf(stderr, "usage: loopback-address PID [COUNT up to 63]\n");
        return 2;
    }
    for (const std::string& a : test_support::loopback_addresses_for(
             static_cast<std::uint32_t>(owner), static_cast<int>(count)))
        std::printf("%s\n", a.c_str());
    return 0;
}
