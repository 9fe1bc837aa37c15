/*
 * Cuts the wanted field out of a "||"-separated text and falls back to the whole text.
 */
#include "util/KK_CnEn.h"

#include "util/StringFunc_bb.h"

std::string KK_CnEn::pickupText_byLag(const std::string& text, int languageCode) {
    if (text.empty()) return "Text error!";
    std::string part = StringFunc_bb::Get_string_N(text, languageCode, "||");
    return part.empty() ? text : part;
}
