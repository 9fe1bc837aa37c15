#pragma once

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

// The boards of the current round at this table, in the server's order, each
// with whether it may be entered, and the four players (answer 111, key 85).
class BoardNumList_toPad final {
public:
    BoardNumList_toPad() = default;
    BoardNumList_toPad(const BoardNumList_toPad& other) = default;
    BoardNumList_toPad& operator=(const BoardNumList_toPad& other) = default;

    void Data_x_Json(Json::Value* value, bool save);
    // What Data_x_Json(save) makes, appended to `out` as compact JSON text
    // without building it (the scoring server sends a list of every board
    // of the round after each result); false, with nothing appended, when
    // that record is null (no boards and no names).
    bool append_compact(std::string* out) const;

    virtual std::string get_strPlayerName_n() const { return strPlayerName_n; }
    virtual void set_strPlayerName_n(const std::string& v) { strPlayerName_n = v; }
    virtual std::string get_strPlayerName_s() const { return strPlayerName_s; }
    virtual void set_strPlayerName_s(const std::string& v) { strPlayerName_s = v; }
    virtual std::string get_strPlayerName_e() const { return strPlayerName_e; }
    virtual void set_strPlayerName_e(const std::string& v) { strPlayerName_e = v; }
    virtual std::string get_strPlayerName_w() const { return strPlayerName_w; }
    virtual void set_strPlayerName_w(const std::string& v) { strPlayerName_w = v; }

    // (board number, enabled); a board that is not enabled shows as a
    // disabled button. Under "V_" as an array of objects {7: board, 9: flag}.
    std::vector<std::pair<int, bool>> m_vecBoardNum;
    std::string strPlayerName_n;  // key 1
    std::string strPlayerName_s;  // key 2
    std::string strPlayerName_e;  // key 3
    std::string strPlayerName_w;  // key 4
};
