#pragma once

#include <json/json.h>

#include <string>
#include <vector>

// The results of the boards this table has played, for the players to check
// (answer 115). The record is the array under key 85 itself.
class BoardHistoryList_toPad final {
public:
    class BoardHistory_one final {
    public:
        virtual int get_iBoardNum() const { return iBoardNum; }
        virtual void set_iBoardNum(int v) { iBoardNum = v; }
        virtual std::string get_strDeclarer_Contract_Result() const {
            return strDeclarer_Contract_Result;
        }
        virtual void set_strDeclarer_Contract_Result(const std::string& v) {
            strDeclarer_Contract_Result = v;
        }
        virtual int get_iBaseScore() const { return iBaseScore; }
        virtual void set_iBaseScore(int v) { iBaseScore = v; }

        int iBoardNum = 0;                        // key 1
        std::string strDeclarer_Contract_Result;  // key 3: as the server writes it
        int iBaseScore = 0;  // key 5: North-South's score, negative for East-West
    };

    BoardHistoryList_toPad() = default;
    BoardHistoryList_toPad(const BoardHistoryList_toPad& other) = default;
    BoardHistoryList_toPad& operator=(const BoardHistoryList_toPad& other) = default;

    // Writing appends one object per row to `value` (null or an array);
    // reading replaces the rows with one per array element.
    void Data_x_Json(Json::Value* value, bool save);

    std::vector<BoardHistory_one> m_vecHistory;
};
