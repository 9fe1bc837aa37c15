#pragma once

#include <string>

// Suits, ranks and the one-byte card code 48 + 13 * suit + (rank - 2): the
// 52 cards are '0' (club two) to 'c' (spade ace); 47 ('/') is no card.
class CCard_brg {
public:
    static constexpr char kNoCard = 47;
    static constexpr char kFirstCard = 48;  // club two
    static constexpr char kLastCard = 99;   // spade ace

    // Suit numbers 0 clubs, 1 diamonds, 2 hearts, 3 spades; 4 is no trump,
    // which only a bid can name.
    class SuitID {
    public:
        static constexpr int kClub = 0;
        static constexpr int kDiamond = 1;
        static constexpr int kHeart = 2;
        static constexpr int kSpade = 3;
        static constexpr int kNoTrump = 4;

        static std::string GetText_suit(int suitID, bool symbol);
    };

    // Ranks 2..14 with 11..14 the jack, queen, king and ace.
    class Rank_card {
    public:
        static std::string Rank_to_Text(int rank);
    };

    // Suit 0..3 and rank 2..14; the caller has checked both.
    static constexpr char card_of(int suit, int rank) {
        return static_cast<char>(kFirstCard + 13 * suit + rank - 2);
    }
    static std::string card_2_ShowText(char card, bool symbol);
};
