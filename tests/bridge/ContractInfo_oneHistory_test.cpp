/*
 * Pins the one-line texts that describe a played contract. The normal line is built from left to
 * right as declarer, contract, double, result and opening lead, and each part drops out when its
 * code says it is not set. The tricks-only line has a fixed shape instead and prints an error word
 * for a bad seat or suit. Language 0 gives Chinese labels and 1 English.
 */
#include "bridge/ContractInfo_oneHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Codes are held as int and cast to char at the call. Result counts tricks against the contract,
// with 7 meaning none entered; lead is a card code from 48 to 99.
struct ContractCase {
    const char* name;
    int bid;
    int dbl;
    int declarer;
    int lead;
    int result;
    int language;
    std::string text;
};

TEST(ContractText, OneLinePerContract) {
    // The order of checks shows in the rows: a pass (67) gives "all pass" whatever else is set,
    // bid 0 gives nothing, and a seat outside 0 to 3 leaves the bare contract, dropping double,
    // result and lead.
    const ContractCase cases[] = {
        {"passed out", 67, 68, 2, 99, 3, 1, "all pass"},
        {"passed out in Chinese", 67, 0, -1, 0, 7, 0, "all pass"},
        {"no contract", 0, 68, 2, 99, 3, 1, ""},
        {"no declarer", 46, 68, -1, 99, -1, 1, "3NT"},
        {"declarer out of range", 46, 69, 4, 99, 2, 0, "3NT"},
        {"declarer only", 46, 0, 0, 47, 7, 1, "N 3NT"},
        {"doubled, one down", 46, 68, 0, 47, -1, 1, "N 3NTX -1"},
        {"redoubled", 50, 69, 1, 0, 7, 1, "E 4SXX"},
        {"made", 49, 0, 2, 47, 0, 1, "S 4H make"},
        {"overtrick", 40, 0, 1, 47, 1, 1, "E 2S +1"},
        {"lead in English", 46, 68, 0, 99, -1, 1, "N 3NTX -1     (openning:SA)"},
        {"lead in Chinese", 46, 68, 0, 99, -1, 0, "N 3NTX -1     (首攻:SA)"},
        {"lowest card leads", 32, 0, 3, 48, 7, 1, "W 1C     (openning:C2)"},
        {"no lead chosen", 32, 0, 3, 47, 7, 1, "W 1C"},
        {"code past the cards", 32, 0, 3, 100, 7, 1, "W 1C"},
    };
    for (const ContractCase& c : cases) {
        EXPECT_EQ(ContractInfo_oneHistory::getText_Contract(
                      static_cast<char>(c.bid), static_cast<char>(c.dbl), c.declarer,
                      static_cast<char>(c.lead), c.result, c.language),
                  c.text)
            << c.name;
    }
}

// Arguments are seat, suit, tricks taken and language. Tricks are a plain count, so 0 is printed
// as 0 and not as "make".
TEST(ContractText, TricksOnlyLine) {
    EXPECT_EQ(ContractInfo_oneHistory::getText_Contract_winTrick(2, 2, 9, 1),
              "Declarer:S Suit:♥ Result:9");
    EXPECT_EQ(ContractInfo_oneHistory::getText_Contract_winTrick(2, 2, 9, 0),
              "庄家:S 花色:♥ 结果:9");
    EXPECT_EQ(ContractInfo_oneHistory::getText_Contract_winTrick(0, 4, 0, 1),
              "Declarer:N Suit:NT Result:0");
    EXPECT_EQ(ContractInfo_oneHistory::getText_Contract_winTrick(-1, 3, 13, 1),
              "Declarer:seat err Suit:♠ Result:13");
    EXPECT_EQ(ContractInfo_oneHistory::getText_Contract_winTrick(1, 9, 5, 1),
              "Declarer:E Suit:err suitID Result:5");
}

}  // namespace
