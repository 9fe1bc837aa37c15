#include "bridge/Deal_brg.h"

#include <algorithm>

#include "bridge/CCard_brg.h"

namespace {

const char* const kSeatNames[] = {"North", "East", "South", "West"};
const char* const kSuitLetters = "CDHS";

// The index of a card in the holder table, -1 for a code that is no card.
int index_of(char card) {
    const unsigned k = static_cast<unsigned char>(card - CCard_brg::kFirstCard);
    return k < 52 ? static_cast<int>(k) : -1;
}

}  // namespace

char Deal_brg::rank_letter(int rank) {
    static const char* const kLetters = "23456789TJQKA";
    return rank >= 2 && rank <= 14 ? kLetters[rank - 2] : '?';
}

int Deal_brg::rank_of_letter(char letter) {
    if (letter >= '2' && letter <= '9') return letter - '0';
    switch (letter) {
        case 'T':
        case 't':
            return 10;
        case 'J':
        case 'j':
            return 11;
        case 'Q':
        case 'q':
            return 12;
        case 'K':
        case 'k':
            return 13;
        case 'A':
        case 'a':
            return 14;
        default:
            return 0;
    }
}

int Deal_brg::seat_of_letter(char letter) {
    switch (letter) {
        case 'N':
        case 'n':
            return 0;
        case 'E':
        case 'e':
            return 1;
        case 'S':
        case 's':
            return 2;
        case 'W':
        case 'w':
            return 3;
        default:
            return kNobody;
    }
}

int Deal_brg::holder(char card) const {
    const int i = index_of(card);
    return i < 0 ? kNobody : m_holder[i];
}

void Deal_brg::give(char card, int seat) {
    const int i = index_of(card);
    if (i >= 0) m_holder[i] = static_cast<signed char>(seat >= 0 && seat <= 3 ? seat : kNobody);
}

std::string Deal_brg::suit_text(int seat, int suit) const {
    std::string out;
    if (suit < 0 || suit > 3) return out;
    for (int rank = 14; rank >= 2; --rank) {
        if (holder(CCard_brg::card_of(suit, rank)) == seat) out += rank_letter(rank);
    }
    return out;
}

int Deal_brg::card_count(int seat) const {
    int n = 0;
    for (signed char h : m_holder) n += h == seat ? 1 : 0;
    return n;
}

bool Deal_brg::complete() const {
    for (int seat = 0; seat < 4; ++seat) {
        if (card_count(seat) != 13) return false;
    }
    return true;
}

int Deal_brg::points(int seat) const {
    int total = 0;
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 11; rank <= 14; ++rank) {
            if (holder(CCard_brg::card_of(suit, rank)) == seat) total += rank - 10;
        }
    }
    return total;
}

std::string Deal_brg::to_pbn(int first_seat) const {
    const int first = first_seat >= 0 && first_seat <= 3 ? first_seat : 0;
    std::string out(1, "NESW"[first]);
    out += ':';
    for (int k = 0; k < 4; ++k) {
        const int seat = (first + k) % 4;
        if (k > 0) out += ' ';
        for (int suit = 3; suit >= 0; --suit) {
            out += suit_text(seat, suit);
            if (suit > 0) out += '.';
        }
    }
    return out;
}

std::string Deal_brg::from_pbn(const std::string& text, Deal_brg* out) {
    Deal_brg deal;
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return "the deal is empty";
    const int first = seat_of_letter(text[at]);
    if (first == kNobody || at + 1 >= text.size() || text[at + 1] != ':') {
        return "a deal starts with its first seat, N, E, S or W, and a colon";
    }
    at += 2;
    int hands = 0;
    while (true) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        const std::string hand = text.substr(at, end - at);
        at = end;
        if (hands == 4) return "a deal has four hands, this one more";
        const int seat = (first + hands) % 4;
        ++hands;
        if (hand == "-") return std::string(kSeatNames[seat]) + "'s hand is not given";
        int suit = 3;  // spades first
        for (char c : hand) {
            if (c == '.') {
                if (--suit < 0) {
                    return std::string(kSeatNames[seat]) + "'s hand has more than four suits";
                }
                continue;
            }
            const int rank = rank_of_letter(c);
            if (rank == 0) {
                return std::string(kSeatNames[seat]) + "'s hand holds '" + std::string(1, c) +
                       "', which is no rank";
            }
            const char card = CCard_brg::card_of(suit, rank);
            const int before = deal.holder(card);
            if (before != kNobody) {
                return std::string(1, kSuitLetters[suit]) + rank_letter(rank) + " is in " +
                       (before == seat ? std::string(kSeatNames[seat]) + "'s hand twice"
                                       : "both " + std::string(kSeatNames[before]) + "'s and " +
                                             kSeatNames[seat] + "'s hands");
            }
            deal.give(card, seat);
        }
        if (suit != 0) return std::string(kSeatNames[seat]) + "'s hand has fewer than four suits";
    }
    if (hands < 4) return "a deal has four hands, this one " + std::to_string(hands);
    for (int seat = 0; seat < 4; ++seat) {
        const int n = deal.card_count(seat);
        if (n != 13) {
            return std::string(kSeatNames[seat]) + " has " + std::to_string(n) + " cards, not 13";
        }
    }
    *out = deal;
    return std::string();
}
