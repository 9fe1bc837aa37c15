#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace util {

// The code point that starts at `text[i]`, with its length in bytes; nullopt
// for a byte that does not start a well-formed sequence (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value
// past U+10FFFF), whose length then counts as one so that a reader can step
// over it.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t i, std::size_t* length);

// Whether every byte of `text` belongs to a well-formed sequence.
bool is_utf8(std::string_view text);

}  // namespace util
