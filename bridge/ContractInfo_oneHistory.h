#pragma once

#include <string>

// The one-line texts in which the input panels show a contract and its result
// to the players before anything is sent. Only the static functions are used.
class ContractInfo_oneHistory {
public:
    static std::string getText_Contract(char bid, char dbl, int declarer, char lead, int result,
                                        int languageCode);
    static std::string getText_Contract_winTrick(int declarer, int suitID, int tricks,
                                                 int languageCode);
};
