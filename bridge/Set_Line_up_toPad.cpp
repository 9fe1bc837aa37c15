#include "bridge/Set_Line_up_toPad.h"

#include "net/JsonFunc_std.h"

void Set_Line_up_toPad::Data_x_Json(Json::Value* value, bool save) {
    using J = JsonFunc_std;
    J::Value_2_json_str(value, 1, strPlayerN, save);
    J::Value_2_json_str(value, 2, strPlayerS, save);
    J::Value_2_json_str(value, 3, strPlayerE, save);
    J::Value_2_json_str(value, 4, strPlayerW, save);
    J::Value_2_json_str(value, 5, strTeamName_home, save);
    J::Value_2_json_str(value, 6, strTeamName_away1, save);
    J::Value_2_json_str(value, 7, strTableName, save);
    J::Value_2_json_strArray(value, &m_arrPlayers_home, 8, save);
    J::Value_2_json_strArray(value, &m_arrPlayers_away, 9, save);
}
