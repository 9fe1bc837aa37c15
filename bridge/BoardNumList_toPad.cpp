/*
 * Carries the round's board list and the four player names between memory and JSON. Data_x_Json
 * works on a JSON tree in both directions, with the save flag choosing which, while append_compact
 * writes the same record straight to text. The two must stay in step: a key added or changed in
 * one has to change in the other, or the texts differ.
 */
#include "bridge/BoardNumList_toPad.h"

#include <charconv>
#include <utility>

#include "net/JsonFunc_std.h"

namespace {
const std::string kBoardsKey = "V_";
}

void BoardNumList_toPad::Data_x_Json(Json::Value* value, bool save) {
    using J = JsonFunc_std;
    if (save) {
        // Starting from null keeps an empty list off the wire, as every other
        // empty value is.
        Json::Value boards;
        for (const auto& [board, enabled] : m_vecBoardNum) {
            Json::Value item(Json::objectValue);
            J::Add_int_(&item, 7, board);
            J::Add_bool_byINT(&item, 9, enabled);
            boards.append(std::move(item));
        }
        J::AddItem_JsonValue(value, kBoardsKey, std::move(boards));
    } else {
        // Reading replaces the list, so an object used for an earlier answer keeps none of its old
        // boards.
        m_vecBoardNum.clear();
        const Json::Value* boards = J::find_member(value, kBoardsKey);
        int n = J::array_size(boards);
        m_vecBoardNum.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Json::Value* item = J::array_element(boards, i);
            m_vecBoardNum.emplace_back(J::GetValue_int(item, 7, 0, 0),
                                       J::GetValue_bool_byINT(item, 9));
        }
    }
    // The keys run north, south, east, west, which is not the seat order 0 to 3 used elsewhere.
    J::Value_2_json_str(value, 1, strPlayerName_n, save);
    J::Value_2_json_str(value, 2, strPlayerName_s, save);
    J::Value_2_json_str(value, 3, strPlayerName_e, save);
    J::Value_2_json_str(value, 4, strPlayerName_w, save);
}

bool BoardNumList_toPad::append_compact(std::string* out) const {
    // Members in jsoncpp's order of names: "1" to "4", then "V_".
    const std::string* names[] = {&strPlayerName_n, &strPlayerName_s, &strPlayerName_e,
                                  &strPlayerName_w};
    // Tells whether a member has been written yet. It picks the opening brace or a comma, decides
    // on the closing brace, and is the result, so a record without members leaves the output
    // untouched.
    bool any = false;
    auto open_member = [&](const char* name) {
        out->push_back(any ? ',' : '{');
        any = true;
        out->append(name);
    };
    static const char* const kNameKeys[] = {"\"1\":", "\"2\":", "\"3\":", "\"4\":"};
    for (int i = 0; i < 4; ++i) {
        if (names[i]->empty()) continue;
        open_member(kNameKeys[i]);
        JsonFunc_std::append_compact_text(*names[i], out);
    }
    if (!m_vecBoardNum.empty()) {
        static const std::string kBoardsMember = "\"" + kBoardsKey + "\":[";
        open_member(kBoardsMember.c_str());
        char digits[16];
        for (std::size_t i = 0; i < m_vecBoardNum.size(); ++i) {
            const auto& [board, enabled] = m_vecBoardNum[i];
            if (i > 0) out->push_back(',');
            out->push_back('{');
            // Zero and false are left out of an element, but its braces stay, so the array keeps
            // one element per board. Boards 5 (enabled) and 6 (disabled) give
            // {"V_":[{"7":5,"9":1},{"7":6}]} when there are no names.
            if (board != 0) {
                out->append("\"7\":");
                // to_chars writes no terminating zero, so the end pointer it returns bounds the
                // append. A 32-bit int needs at most 11 characters, which fits the buffer.
                out->append(digits, std::to_chars(digits, digits + sizeof digits, board).ptr);
            }
            if (enabled) out->append(board != 0 ? ",\"9\":1" : "\"9\":1");
            out->push_back('}');
        }
        out->push_back(']');
    }
    if (any) out->push_back('}');
    return any;
}
