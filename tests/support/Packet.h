#pragma once
// The terminal's framing as the tests write it: a little-endian total length
// (headers included), the tail's length, the text, the tail. make_header
// takes any numbers, so that a test can also write a header that lies.
#include <cstdint>
#include <string>

namespace test_support {

inline std::string make_header(int total, int tail_length) {
    std::string out;
    for (int value : {total, tail_length}) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return out;
}

inline std::string make_packet(const std::string& text, const std::string& tail = std::string()) {
    return make_header(static_cast<int>(8 + text.size() + tail.size()),
                       static_cast<int>(tail.size())) +
           text + tail;
}

}  // namespace test_support
