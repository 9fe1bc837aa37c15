#pragma once

#include <json/json.h>

#include <string>
#include <vector>

// The movement sheet of one round, one row per table (answer 103). The record
// is the array under key 85 itself.
class Movement_Sheet_recorder_toPad final {
public:
    class Table_Movement_Sheet_toPad final {
    public:
        virtual std::string get_strHomeTeam_Pair0_Indi0() const { return strHomeTeam_Pair0_Indi0; }
        virtual void set_strHomeTeam_Pair0_Indi0(const std::string& v) {
            strHomeTeam_Pair0_Indi0 = v;
        }
        virtual std::string get_strAwayTeam_Pair1_Indi1() const { return strAwayTeam_Pair1_Indi1; }
        virtual void set_strAwayTeam_Pair1_Indi1(const std::string& v) {
            strAwayTeam_Pair1_Indi1 = v;
        }
        virtual std::string get_strTableNum() const { return strTableNum; }
        virtual void set_strTableNum(const std::string& v) { strTableNum = v; }

        // Team, pair or player, depending on the event's form.
        std::string strHomeTeam_Pair0_Indi0;  // key 1
        std::string strAwayTeam_Pair1_Indi1;  // key 2
        std::string strTableNum;              // key 5
    };

    Movement_Sheet_recorder_toPad() = default;
    Movement_Sheet_recorder_toPad(const Movement_Sheet_recorder_toPad& other) = default;
    Movement_Sheet_recorder_toPad& operator=(const Movement_Sheet_recorder_toPad& other) = default;

    // Writing appends one object per row to `value` (null or an array);
    // reading replaces the rows with one per array element.
    void Data_x_Json(Json::Value* value, bool save);

    std::vector<Table_Movement_Sheet_toPad> m_vecTable;
};
