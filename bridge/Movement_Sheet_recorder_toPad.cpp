#include "bridge/Movement_Sheet_recorder_toPad.h"

#include <utility>

#include "net/JsonFunc_std.h"

namespace {

void row_x_json(Json::Value* item, Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad& row,
                bool save) {
    JsonFunc_std::Value_2_json_str(item, 1, row.strHomeTeam_Pair0_Indi0, save);
    JsonFunc_std::Value_2_json_str(item, 2, row.strAwayTeam_Pair1_Indi1, save);
    JsonFunc_std::Value_2_json_str(item, 5, row.strTableNum, save);
}

}  // namespace

void Movement_Sheet_recorder_toPad::Data_x_Json(Json::Value* value, bool save) {
    if (value == nullptr) return;
    if (save) {
        // jsoncpp's append throws on anything but null or an array.
        if (!value->isNull() && !value->isArray()) return;
        for (Table_Movement_Sheet_toPad& row : m_vecTable) {
            Json::Value item(Json::objectValue);
            row_x_json(&item, row, true);
            value->append(std::move(item));
        }
        return;
    }
    m_vecTable.clear();
    int n = JsonFunc_std::array_size(value);
    m_vecTable.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Table_Movement_Sheet_toPad row;
        // The helpers read nothing but defaults from an element that is not
        // an object. Reading never writes, so casting the const away keeps
        // one body for both directions.
        row_x_json(const_cast<Json::Value*>(JsonFunc_std::array_element(value, i)), row, false);
        m_vecTable.push_back(row);
    }
}
