#pragma once
// What the tests write and read on the wire that the product names nowhere
// it can be shared from: the members of the board and settings records
// (the product spells them inside its own serialisers), and the call and
// card codes as compile-time constants for case tables. Everything the
// product does name (message IDs, request keys, pass, no card) is used from
// net/Protocol.h and bridge/ directly.
#include <string>

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "net/Protocol.h"

namespace test_support {

// A numbered key as the JSON member it travels as: message[k(key::kBid)].
inline std::string k(int key) {
    return std::to_string(key);
}

// The bridge's calls as ints, so that a case table can mix them with call().
constexpr int kPass = CBid_static::kPass;
constexpr int kDouble = CBid_static::kDouble;
constexpr int kRedouble = CBid_static::kRedouble;

// A call's code as the bid box sends it: level 1..7, strain 0 clubs .. 4 NT.
constexpr int call(int level, int strain) {
    return CBid_static::kFirstBid + 5 * (level - 1) + strain;
}

// A card's code: suit 0 clubs .. 3 spades, rank 2 .. 14.
constexpr int card(int suit, int rank) {
    return CCard_brg::kFirstCard - 2 + 13 * suit + rank;
}

// Members of the board record the server sends under key::kRecord (131)
// and the terminal sends back in 141.
namespace board {
constexpr int kElectronicBidBox = 1;
constexpr int kScreen = 2;
constexpr int kBoardNum = key::kInputBoardNum;
constexpr int kVul = 5;
constexpr int kBidding = 21;  // the calls so far, each code followed by its mark
}  // namespace board

// Members of a hand record (135) under key::kRecord.
namespace hand {
constexpr int kDeal = 2;
constexpr int kTricks = 4;
}  // namespace hand

// Members of the terminal's settings file.
namespace settings {
constexpr int kServerAddress = 1;
constexpr int kJoinCode = 3;
constexpr int kRecorderNum = 5;
constexpr int kLanguage = 9;
}  // namespace settings

}  // namespace test_support
