#include "server/RangeText.h"

namespace server {

namespace {

constexpr int kMaxNumber = 1000000000;

// A positive decimal number of up to nine digits, blanks around it allowed.
std::optional<int> read_number(const std::string& field) {
    std::size_t b = field.find_first_not_of(' ');
    std::size_t e = field.find_last_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    const std::string digits = field.substr(b, e - b + 1);
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kMaxNumber) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::vector<std::pair<int, int>>> RangeText::parse(const std::string& text) {
    std::vector<std::pair<int, int>> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string part = text.substr(start, comma - start);
        const std::size_t tilde = part.find('~');
        if (tilde == std::string::npos) {
            auto n = read_number(part);
            if (!n) return std::nullopt;
            out.emplace_back(*n, *n);
        } else {
            auto lo = read_number(part.substr(0, tilde));
            auto hi = read_number(part.substr(tilde + 1));
            if (!lo || !hi || *hi < *lo) return std::nullopt;
            out.emplace_back(*lo, *hi);
        }
        start = comma + 1;
    }
    return out;
}

}  // namespace server
