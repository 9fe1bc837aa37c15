/*
 * Cuts texts at a separator and compares them without regard to case. Get_string_N pops fields off
 * its own copy until it reaches the wanted one, so the caller's text stays whole. The comparisons
 * work on lower-cased copies.
 */
#include "util/StringFunc_bb.h"

#include <cctype>

std::string StringFunc_bb::pop_str0(std::string& text, const std::string& separator) {
    // An empty separator leaves the text as it is, so a loop that pops until the text is empty
    // would not end.
    if (text.empty() || separator.empty()) return std::string();
    std::size_t p = text.find(separator);
    if (p == std::string::npos) {
        std::string field;
        field.swap(text);
        return field;
    }
    std::string field = text.substr(0, p);
    text.erase(0, p + separator.size());
    return field;
}

std::string StringFunc_bb::Get_string_N(const std::string& text, int index,
                                        const std::string& separator) {
    if (text.empty() || index < 0 || separator.empty()) return std::string();
    std::string rest = text;
    for (int i = 0;; ++i) {
        // For "a||b||" and index 2 nothing is left after two pops, so the result is "", the same
        // as for an empty field.
        if (rest.empty()) return std::string();
        std::string field = pop_str0(rest, separator);
        if (i == index) return field;
    }
}

std::string StringFunc_bb::StrToLower(const std::string& text) {
    std::string lower = text;
    // tolower is undefined for negative values other than EOF, which a plain char may hold for
    // bytes from 0x80 up.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

int StringFunc_bb::CompareNoCase_rint(const std::string& a, const std::string& b) {
    return StrToLower(a).compare(StrToLower(b));
}

bool StringFunc_bb::CompareNoCase_rbool(const std::string& a, const std::string& b) {
    return CompareNoCase_rint(a, b) == 0;
}
