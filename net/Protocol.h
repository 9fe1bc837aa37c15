#pragma once

// The protocol's vocabulary: every message ID and every numbered key, by
// name. The terminal's request builders and answer handlers, the scoring
// server and the tests all speak through these, so a number is written
// once. Several keys share a number and mean different things in different
// messages (82 is "open the clear-input dialog" in 111, "own alert" in 151,
// "fast undo" in 153 and "clear the bids too" in 193); each meaning has its
// own name.
namespace msg {

constexpr int kConnectionEnded = -1;  // local only: posted by the socket
constexpr int kNone = 0;              // a message without ID
constexpr int kRecorderSetting = 101;
constexpr int kMovementSheet = 103;
constexpr int kBoardList = 111;
constexpr int kHistoryCheck = 115;
constexpr int kRecheck = 116;
constexpr int kLineUpForm = 121;
constexpr int kLineUpFilled = 123;
constexpr int kBoardDetail = 131;
constexpr int kHandRecord = 135;  // ours: a finished board's hand record
constexpr int kBoardInput = 141;
constexpr int kBid = 151;
constexpr int kUndo = 153;
constexpr int kPartnerAlert = 155;
constexpr int kBidListWithTimes = 159;
constexpr int kCallTd = 181;
constexpr int kClearInput = 193;
constexpr int kNotes = 999;

// The log names a message as its constant does, so that a line can be
// read without the table of numbers.
constexpr const char* name(int id) {
    switch (id) {
        case kConnectionEnded:
            return "ConnectionEnded";
        case kNone:
            return "None";
        case kRecorderSetting:
            return "RecorderSetting";
        case kMovementSheet:
            return "MovementSheet";
        case kBoardList:
            return "BoardList";
        case kHistoryCheck:
            return "HistoryCheck";
        case kRecheck:
            return "Recheck";
        case kLineUpForm:
            return "LineUpForm";
        case kLineUpFilled:
            return "LineUpFilled";
        case kBoardDetail:
            return "BoardDetail";
        case kHandRecord:
            return "HandRecord";
        case kBoardInput:
            return "BoardInput";
        case kBid:
            return "Bid";
        case kUndo:
            return "Undo";
        case kPartnerAlert:
            return "PartnerAlert";
        case kBidListWithTimes:
            return "BidListWithTimes";
        case kCallTd:
            return "CallTd";
        case kClearInput:
            return "ClearInput";
        case kNotes:
            return "Notes";
        default:
            return "unknown message";
    }
}

}  // namespace msg

namespace key {

// Base fields of every request.
constexpr int kVersion = 99;
constexpr int kRecorderNum = 21;
constexpr int kJoinCode = 2;
constexpr int kLanguage = 97;  // 1 English; absent for Chinese

// Shared by several messages.
constexpr int kRecord = 85;  // a record (or a list of records) as a sub-object
constexpr int kTdPassword = 23;
constexpr int kBoardNum = 25;    // an int everywhere but in 193
constexpr int kBoardRange = 25;  // 193: the boards as a range text ("1~3,5")
constexpr int kUserNotes = 92;   // 111, 141 answers: a text for the players

// 103 movement sheet.
constexpr int kRound = 12;
constexpr int kRoundCount = 13;
constexpr int kTableNum = 10;
constexpr int kMovementTitles = 88;  // "home;table;away"

// 111 board list.
constexpr int kSubtitle = 87;
constexpr int kHomeTeam = 121;
constexpr int kAwayTeam = 122;
constexpr int kForClearInput = 82;
constexpr int kCancelTimeout = 89;
// Ours: the server answers msg::kHandRecord for this event's boards. A
// terminal sends that request only to a server that said so.
constexpr int kHandRecords = 93;

// 115 history.
constexpr int kHistoryTitle = 87;

// 123 line-up.
constexpr int kNorthName = 110;
constexpr int kEastName = 111;
constexpr int kSouthName = 112;
constexpr int kWestName = 113;

// 141 board input: members of the BoardOne_InputData record under kRecord,
// each checked by the server before the record is read.
constexpr int kInputBoardNum = 3;
constexpr int kInputContract = 11;
constexpr int kInputDouble = 12;
constexpr int kInputDeclarer = 13;
constexpr int kInputLead = 15;
constexpr int kInputResult = 16;

// 151 bid, 153 undo, 155 partner alert, 159 bid list.
constexpr int kBid = 27;
constexpr int kOwnAlert = 82;
constexpr int kBidding = 83;  // 151: the bidding before this call
constexpr int kFastUndo = 82;
constexpr int kSeat = 14;
constexpr int kBidListTimes = 83;  // 159: "call time;call time;..."

// 193 clear input.
constexpr int kClearBids = 82;

}  // namespace key
