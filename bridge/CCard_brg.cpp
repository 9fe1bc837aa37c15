/*
 * Turns suits, ranks and card codes into text. Card text is the suit followed by the rank, so code
 * 99 splits into suit 3 and index 12 and shows as SA in letters.
 */
#include "bridge/CCard_brg.h"

#include "util/Convert_bb.h"

std::string CCard_brg::SuitID::GetText_suit(int suitID, bool symbol) {
    static const char* const kSymbols[] = {"♣", "♦", "♥", "♠", "NT"};
    static const char* const kLetters[] = {"C", "D", "H", "S", "NT"};
    if (suitID < 0 || suitID > 4) return "err suitID";
    return symbol ? kSymbols[suitID] : kLetters[suitID];
}

std::string CCard_brg::Rank_card::Rank_to_Text(int rank) {
    switch (rank) {
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        case 14:
            return "A";
        default:
            return Convert_bb::int_2_string(rank, true);
    }
}

std::string CCard_brg::card_2_ShowText(char card, bool symbol) {
    // The unsigned byte test keeps codes of either char signedness out.
    unsigned char k = static_cast<unsigned char>(card - 48);
    // 47 is no valid suit, so a code outside the 52 cards shows the suit error text followed by 2
    // instead of a real card.
    int suit = 47;
    std::string rank = "2";
    if (k < 52) {
        suit = k / 13;
        int index = k % 13;
        // Index 0 is the two, so index 9 is rank 11, the jack, where letters begin.
        rank = index >= 9 ? Rank_card::Rank_to_Text(index + 2)
                          : Convert_bb::int_2_string(index + 2, true);
    }
    return SuitID::GetText_suit(suit, symbol) + rank;
}
