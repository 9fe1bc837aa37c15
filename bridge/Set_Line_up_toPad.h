#pragma once

#include <json/json.h>

#include <string>

#include "util/StringArray_bb.h"

// The line-up form of the table (answer 121, key 85): who sits where now, the
// two teams and the players of each to choose from.
class Set_Line_up_toPad final {
public:
    Set_Line_up_toPad() = default;
    Set_Line_up_toPad(const Set_Line_up_toPad& other) = default;
    Set_Line_up_toPad& operator=(const Set_Line_up_toPad& other) = default;

    void Data_x_Json(Json::Value* value, bool save);

    virtual std::string get_strPlayerN() const { return strPlayerN; }
    virtual void set_strPlayerN(const std::string& v) { strPlayerN = v; }
    virtual std::string get_strPlayerS() const { return strPlayerS; }
    virtual void set_strPlayerS(const std::string& v) { strPlayerS = v; }
    virtual std::string get_strPlayerE() const { return strPlayerE; }
    virtual void set_strPlayerE(const std::string& v) { strPlayerE = v; }
    virtual std::string get_strPlayerW() const { return strPlayerW; }
    virtual void set_strPlayerW(const std::string& v) { strPlayerW = v; }
    virtual std::string get_strTeamName_home() const { return strTeamName_home; }
    virtual void set_strTeamName_home(const std::string& v) { strTeamName_home = v; }
    virtual std::string get_strTeamName_away1() const { return strTeamName_away1; }
    virtual void set_strTeamName_away1(const std::string& v) { strTeamName_away1 = v; }
    virtual std::string get_strTableName() const { return strTableName; }
    virtual void set_strTableName(const std::string& v) { strTableName = v; }

    std::string strPlayerN;  // key 1
    std::string strPlayerS;  // key 2
    std::string strPlayerE;  // key 3
    std::string strPlayerW;  // key 4
    // Objects with members "0", "1", ... in list order; empty texts are left
    // out, so a list can have gaps, which read back as empty texts.
    StringArray_bb m_arrPlayers_home;  // key 8
    StringArray_bb m_arrPlayers_away;  // key 9
    std::string strTeamName_home;      // key 5
    std::string strTeamName_away1;     // key 6
    std::string strTableName;          // key 7
};
