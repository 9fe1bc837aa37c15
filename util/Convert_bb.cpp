/*
 * Reads a leading decimal integer as atoll does: skips white space, takes one optional sign and
 * stops at the first non-digit, so text without digits gives 0.
 */
#include "util/Convert_bb.h"

#include <cctype>
#include <climits>

long long Convert_bb::parse_leading_integer(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                                              : static_cast<unsigned long long>(LLONG_MAX);
    bool saturated = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Rearranged from magnitude * 10 + digit > limit so that the test itself cannot wrap: with
        // limit 9223372036854775807 and magnitude 922337203685477580, digit 7 passes and digit 8
        // saturates.
        if (saturated || magnitude > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
    // The magnitude of LLONG_MIN does not fit a long long, so this value is returned without
    // negating.
    if (negative) return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}
