#pragma once

#include <string>

// Separator-based text cutting and case-blind comparison. Texts are bytes;
// UTF-8 passes through untouched.
class StringFunc_bb {
public:
    // Cuts the first field (up to the separator) off `text` and returns it.
    static std::string pop_str0(std::string& text, const std::string& separator);
    // Field number `index` of `text` split at `separator`, "" past the end.
    static std::string Get_string_N(const std::string& text, int index,
                                    const std::string& separator);
    static std::string StrToLower(const std::string& text);
    static int CompareNoCase_rint(const std::string& a, const std::string& b);
    static bool CompareNoCase_rbool(const std::string& a, const std::string& b);
};
