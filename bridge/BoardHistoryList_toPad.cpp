#include "bridge/BoardHistoryList_toPad.h"

#include <utility>

#include "net/JsonFunc_std.h"

namespace {

void row_x_json(Json::Value* item, BoardHistoryList_toPad::BoardHistory_one& row, bool save) {
    JsonFunc_std::Value_2_json_i(item, 1, row.iBoardNum, save);
    JsonFunc_std::Value_2_json_str(item, 3, row.strDeclarer_Contract_Result, save);
    JsonFunc_std::Value_2_json_i(item, 5, row.iBaseScore, save);
}

}  // namespace

void BoardHistoryList_toPad::Data_x_Json(Json::Value* value, bool save) {
    if (value == nullptr) return;
    if (save) {
        // jsoncpp's append throws on anything but null or an array.
        if (!value->isNull() && !value->isArray()) return;
        for (BoardHistory_one& row : m_vecHistory) {
            Json::Value item(Json::objectValue);
            row_x_json(&item, row, true);
            value->append(std::move(item));
        }
        return;
    }
    m_vecHistory.clear();
    int n = JsonFunc_std::array_size(value);
    m_vecHistory.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        BoardHistory_one row;
        // The helpers read nothing but defaults from an element that is not
        // an object. Reading never writes, so casting the const away keeps
        // one body for both directions.
        row_x_json(const_cast<Json::Value*>(JsonFunc_std::array_element(value, i)), row, false);
        m_vecHistory.push_back(row);
    }
}
