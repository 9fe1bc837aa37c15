#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

// Number <-> text conversions used for message keys and server texts.
class Convert_bb {
public:
    // Decimal text without leading zeros; 0 is "0" only when zeroAsDigit.
    template <typename T>
    static std::string int_2_string(T value, bool zeroAsDigit) {
        if (value == 0) return zeroAsDigit ? std::string("0") : std::string();
        return std::to_string(static_cast<long long>(value));
    }

    // atoll semantics truncated to T; the tag only selects the result type.
    template <typename T>
    static T atoi(const std::string& text, T typeTag) {
        (void)typeTag;
        return static_cast<T>(parse_leading_integer(text));
    }

private:
    // atoll itself is undefined on overflow; this saturates instead.
    static long long parse_leading_integer(const std::string& text);
};
