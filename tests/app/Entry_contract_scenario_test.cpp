// The contract entry panel against a scripted peer: the cascade of steps,
// the notes, the modes, the message 141 and what survives a cancel, a
// refusal or a failed send.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Entry_fixture.h"
#include "bridge/CBid_static.h"
#include "bridge/ContractInfo_oneHistory.h"
#include "panels/Input_normal_Ctrl2024.h"
#include "panels/RectFunc_InputContract_2024.h"
#include "support/WireValues.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/KK_CnEn.h"

namespace test_support {
namespace {

using Panel = Input_normal_Ctrl2024;
using RectFunc = Input_normal_Ctrl2024::RectFunc_InputContract_2024;

// Calls are written as level then strain, cards as suit then rank. Strain or suit 2 is hearts, 3
// is spades and strain 4 is no trump, so call(4, 2) is 4♥ and card(3, 13) is ♠K.
constexpr int k4H = call(4, 2);
constexpr int kSpadeKing = card(3, 13);

// Each string carries the Chinese text, the English text and a placeholder for other languages,
// parted by "||". The panel shows just one of them, so a test compares its label with note(...)
// and not with the constant itself.
const char* const kNoteContract = "请选择定约||Please select the contract||<其它>";
const char* const kNoteDeclarer = "请选择庄家||Please select the declarer||<其它>";
const char* const kNoteLead = "请选择首攻||Please select the opening lead||<其它>";
const char* const kNoteResult = "请选择结果||Please select the result||<其它>";
const char* const kNoteCheck = "请仔细检查录入||Please carefully check||<其它>";

// Shared steps for the contract panel tests: open a board through the scripted peer, enter one
// fixed contract, and check that this contract is still there. The panel works as a cascade, where
// a tick uncovers the next group of boxes, so the helpers count shown boxes as well as reading
// values.
class EntryContract : public EntryTest {
protected:
    // Asks for the board and has the peer answer with a record that holds just the board number
    // and the mini bridge flag, so nothing is ticked yet. The check is an EXPECT because gtest's
    // ASSERT macros only compile in functions that return void.
    Panel* open(int board, bool mini = false) {
        BoardOne_InputData record;
        record.set_iBoardNum(board);
        record.set_bMiniBridge(mini);
        request_board(board, board_answer(record));
        Panel* panel = scene()->getInput_normal_Ctrl2024();
        EXPECT_TRUE(shown(panel));
        return panel;
    }

    // Reads the scene's language at the time of the call, so a test has to call set_language
    // first.
    std::string note(const char* text) {
        return KK_CnEn::pickupText_byLag(text, scene()->getLanguageCode_zr());
    }

    // Counts the contract boxes on show, from the lowest bid up to and including pass. With
    // nothing ticked that is 36: seven levels of five strains, plus pass.
    int shown_contracts(Panel* p) {
        int n = 0;
        for (int code = CBid_static::kFirstBid; code <= kPass; ++code)
            n += shown(p->getCheckBox_contract(code));
        return n;
    }
    // Counts the shown boxes of one group. The group is given by its getter as a member pointer,
    // and both ends of the range count: 68 to 69 covers double and redouble, 2 to 14 the thirteen
    // ranks.
    int shown_among(Panel* p, engine::CheckBox* (Panel::*get)(int), int from, int to) {
        int n = 0;
        for (int i = from; i <= to; ++i) n += shown((p->*get)(i));
        return n;
    }
    // Whether the node stands centred in r (panel coordinates).
    static bool centred_in(const engine::Node* node, const engine::Rect& r) {
        // Positions are floats worked out from rectangles, so they are compared within a hundredth
        // and not for equality.
        const engine::Point p = node->get_position();
        return std::abs(p.x - RectFunc_ui::CenterX(r)) < 0.01f &&
               std::abs(p.y - RectFunc_ui::CenterY(r)) < 0.01f;
    }

    // 4♥ (doubled when asked) by South, lead ♠K, result box `result`.
    void enter_4h_by_south(Panel* p, bool doubled, int result) {
        // The taps must follow the cascade, because each box is only on offer once the step before
        // it is done. A failed ASSERT in here leaves this helper but not the test that called it.
        ASSERT_TRUE(tap(p->getCheckBox_contract(k4H)));
        // The double has to come before the declarer: once a declarer is ticked, double boxes that
        // were not chosen are hidden.
        if (doubled) {
            ASSERT_TRUE(tap(p->getCheckBox_double(CBid_static::kDouble)));
        }
        ASSERT_TRUE(tap(p->getCheckBox_Declarer(2)));
        ASSERT_TRUE(tap(p->getCheckBox_lead_suit(3)));
        ASSERT_TRUE(tap(p->getCheckBox_lead_Rank(13)));
        ASSERT_TRUE(tap(p->getCheckBox_Result(result)));
    }
    // Expects the input of enter_4h_by_south with result box 5, which at level 4 stands for two
    // down. A caller that enters another box cannot use this check.
    void expect_4h_by_south_kept(Panel* p, bool doubled) {
        EXPECT_TRUE(shown(p));
        EXPECT_EQ(p->getContract_fromInput(), k4H);
        EXPECT_EQ(p->getDoubleValue_fromInput(), doubled ? CBid_static::kDouble : 0);
        EXPECT_EQ(p->getDeclarer_fromInput(), 2);
        EXPECT_EQ(p->getCard_lead_fromCheckBox(), kSpadeKing);
        EXPECT_EQ(p->getResult_fromCheckBox(), -2);
        EXPECT_TRUE(shown(p->getBtn_SureSend()));
    }
};

// Pass is the one contract that completes the input by itself: the tap skips doubles, declarer,
// lead and result and goes straight to the final check. The whole path runs once in English (1)
// and once in Chinese (0).
TEST_F(EntryContract, APassedOutBoardNeedsNothingMoreAndSendsNoDeclarerLeadOrResult) {
    start();
    // One scripted answer serves both passes of the loop. It is the board list, not a single
    // board, and that is what closes the panel after a send.
    peer().answer(msg::kBoardInput, board_list_answer({{9, false}, {10, true}}));
    for (int lang : {1, 0}) {
        set_language(lang);
        const std::string suffix = lang == 1 ? "-en" : "-cn";
        Panel* p = open(9);
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteContract));
        EXPECT_EQ(shown_contracts(p), 36);
        EXPECT_FALSE(shown(p->getBtn_SureSend()));
        shot("contract-1-open" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_contract(kPass)));
        // A ticked contract hides the other 35 boxes, so just pass itself is left.
        EXPECT_EQ(shown_contracts(p), 1);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), 0);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Declarer, 0, 3), 0);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_suit, 0, 3), 0);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Result, 0, 13), 0);
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteCheck));
        ASSERT_TRUE(shown(p->getBtn_SureSend()));
        shot("contract-2-passed-out" + suffix);

        ASSERT_TRUE(tap(p->getBtn_SureSend()));
        Dlg_EW_Sure* dlg = result_check();
        ASSERT_NE(dlg, nullptr);
        // The text is expected to be the same in both languages, so it is not passed through
        // note().
        EXPECT_EQ(dlg->getLabel_Notes()->get_string(), "9 : all pass");
        EXPECT_EQ(dlg->getLabel_Notes()->get_text_color(), engine::Color4B(0, 0, 0, 255));
        shot("contract-3-passed-out-check" + suffix);
        const Json::Value record = confirm_and_sent_record();
        EXPECT_EQ(record[k(key::kInputBoardNum)].asInt(), 9);
        EXPECT_EQ(record[k(key::kInputContract)].asInt(), kPass);
        // Presence is tested with isMember because a missing member would read as 0 through asInt,
        // and an omitted double could not be told from one sent as 0.
        EXPECT_FALSE(record.isMember(k(key::kInputDouble)));
        // Declarer, lead and result are still in the message, but with the values that mean none:
        // -1, 47 and 7. The 7 cannot be mistaken for a real result, since even a one-level
        // contract makes at most six overtricks.
        EXPECT_EQ(record[k(key::kInputDeclarer)].asInt(), -1);
        EXPECT_EQ(record[k(key::kInputLead)].asInt(), 47);
        EXPECT_EQ(record[k(key::kInputResult)].asInt(), 7);
        EXPECT_EQ(sent(msg::kBoardInput).back()[k(key::kLanguage)].asInt(), lang == 1 ? 1 : 0);
        // The server answers with the board list, which puts the main
        // screen back.
        ASSERT_TRUE(run_until([&] { return !shown(p); }));
    }
}

// Walks the cascade one tap at a time and checks after each that the note asks for the earliest
// step still open. The double is optional, so the note moves from contract straight to declarer
// although the double boxes are on show.
TEST_F(EntryContract, EachStepNamesTheEarliestMissingOneAndA4HeartsContractSends141) {
    start();
    peer().answer(msg::kBoardInput, board_list_answer({{9, false}, {10, true}}));
    for (int lang : {1, 0}) {
        set_language(lang);
        const std::string suffix = lang == 1 ? "-en" : "-cn";
        Panel* p = open(10);
        ASSERT_TRUE(tap(p->getCheckBox_contract(k4H)));
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteDeclarer));
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), 2);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Declarer, 0, 3), 4);
        // The ticked contract leaves its place in the grid and moves to slot 0 of the row of
        // chosen boxes.
        EXPECT_TRUE(centred_in(p->getCheckBox_contract(k4H),
                               RectFunc::calcRect_btn_Seleted(p->getRect_client_zr(), 0)));
        shot("contract-4-declarer" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_Declarer(2)));
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteLead));
        // The lead takes two taps. The four suits come first, and the ranks stay hidden until one
        // is ticked.
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_suit, 0, 3), 4);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_Rank, 2, 14), 0);
        shot("contract-5-lead-suit" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_lead_suit(3)));
        // A suit without a rank is not yet a lead, so the note stays the same after this tap.
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteLead));
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_Rank, 2, 14), 13);
        shot("contract-6-lead-rank" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_lead_Rank(13)));
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteResult));
        // With the rank chosen, the thirteen rank boxes go away and the rank is written on the
        // label of its suit. Spades now reads "K", while the label for hearts stays empty.
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_Rank, 2, 14), 0);
        EXPECT_EQ(p->getLabel_Suit_Rank(3)->get_string(), "K");
        EXPECT_EQ(p->getLabel_Suit_Rank(2)->get_string(), "");
        // These labels fit level 4 only. Ten tricks are needed, so there are three possible
        // overtricks (boxes 0 to 3) and ten possible undertricks (boxes 4 to 13). Box 5 is
        // therefore "-2".
        const std::vector<std::string> labels = {"make", "+1", "+2", "+3", "-1", "-2", "-3",
                                                 "-4",   "-5", "-6", "-7", "-8", "-9", "-10"};
        for (int i = 0; i < 14; ++i) {
            EXPECT_TRUE(shown(p->getCheckBox_Result(i)));
            EXPECT_EQ(p->getLabel_Result(i)->get_string(), labels[i]);
            // Boxes up to 3 are made contracts and are red; the rest, from "-1" on, are blue.
            EXPECT_EQ(p->getLabel_Result(i)->get_text_color(),
                      i <= 3 ? engine::Color4B(192, 0, 0, 255) : engine::Color4B(0, 0, 144, 255));
        }
        EXPECT_FALSE(shown(p->getBtn_SureSend()));
        shot("contract-7-result" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_Result(5)));
        EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteCheck));
        // A result box cannot be unticked, only replaced.
        ASSERT_TRUE(tap(p->getCheckBox_Result(5)));
        EXPECT_EQ(p->getResult_fromCheckBox(), -2);
        shot("contract-8-ok" + suffix);

        ASSERT_TRUE(tap(p->getBtn_SureSend()));
        Dlg_EW_Sure* dlg = result_check();
        ASSERT_NE(dlg, nullptr);
        // The expected text comes from the same formatter the history uses, so this checks which
        // values reach the dialog, not the wording.
        EXPECT_EQ(
            dlg->getLabel_Notes()->get_string(),
            "10 : " + ContractInfo_oneHistory::getText_Contract(k4H, 0, 2, kSpadeKing, -2, lang));
        EXPECT_EQ(dlg->getLabel_Notes()->get_text_color(), engine::Color4B(228, 80, 12, 255));
        shot("contract-9-check" + suffix);
        const Json::Value record = confirm_and_sent_record();
        EXPECT_EQ(record[k(key::kInputBoardNum)].asInt(), 10);
        EXPECT_EQ(record[k(key::kInputContract)].asInt(), k4H);
        EXPECT_FALSE(record.isMember(k(key::kInputDouble)));
        EXPECT_EQ(record[k(key::kInputDeclarer)].asInt(), 2);
        EXPECT_EQ(record[k(key::kInputLead)].asInt(), kSpadeKing);
        EXPECT_EQ(record[k(key::kInputResult)].asInt(), -2);
        for (const char* absent : {"1", "7", "8", "21", "51"})
            EXPECT_FALSE(record.isMember(absent));
        // The server answers with the board list, which puts the main
        // screen back.
        ASSERT_TRUE(run_until([&] { return !shown(p); }));
    }
}

// A second tap on the ticked contract unticks it. Everything that was entered after it depends on
// it, so all of that must be cleared and not just hidden.
TEST_F(EntryContract, UntickingTheContractBringsBackAllBoxesAndHidesEverythingBelow) {
    start();
    Panel* p = open(9);
    enter_4h_by_south(p, true, 5);
    ASSERT_TRUE(shown(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(p->getCheckBox_contract(k4H)));
    EXPECT_EQ(shown_contracts(p), 36);
    // Contract 0 means none is chosen.
    EXPECT_EQ(p->getContract_fromInput(), 0);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), 0);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Declarer, 0, 3), 0);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_suit, 0, 3), 0);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_lead_Rank, 2, 14), 0);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Result, 0, 13), 0);
    EXPECT_FALSE(shown(p->getBtn_SureSend()));
    EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteContract));
    // Nothing below the contract survives: a new contract starts afresh.
    ASSERT_TRUE(tap(p->getCheckBox_contract(46)));
    // The earlier input was doubled with South as declarer. Had it only been hidden, the new
    // contract would show it again here instead of 0 and -1.
    EXPECT_EQ(p->getDoubleValue_fromInput(), 0);
    EXPECT_EQ(p->getDeclarer_fromInput(), -1);
    EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), 2);
}

// Both modes drop the double step, but only tricks mode also cuts the contracts, to the five of
// the one level without pass.
TEST_F(EntryContract, MiniBridgeAndTricksModeHideTheDoublesAndTricksModeOffersTheOneLevel) {
    start();
    struct Case {
        bool mini;
        bool tricks;
        int contracts;
        int doubles;
    };
    // The cases share one panel and one board number, and each ends with a contract ticked. The
    // full count at the start of the next case thus also shows that opening a board clears the
    // earlier input.
    for (const Case c :
         {Case{false, false, 36, 2}, Case{true, false, 36, 0}, Case{false, true, 5, 0}}) {
        Panel* p = nullptr;
        if (c.tricks) {
            // A board in tricks mode goes to the tricks panel; the contract
            // panel still honours the flag when it is given one.
            p = scene()->getInput_normal_Ctrl2024();
            p->Show_InputContractCtrl_ExternalCall(PublicFunc_ui::getcalcRect_Screen(), 11, true,
                                                   false);
        } else {
            p = open(11, c.mini);
        }
        EXPECT_EQ(shown_contracts(p), c.contracts) << c.mini << c.tricks;
        if (c.tricks) {
            // The count alone could be met by any five boxes, so the codes are checked too.
            for (int code = 32; code <= 36; ++code)
                EXPECT_TRUE(shown(p->getCheckBox_contract(code)));
            shot("contract-tricks-mode-contracts");
        }
        // Code 34 lies within 32 to 36, so this box is on offer in all three cases. The tap is
        // needed before counting doubles, as they stay hidden until a contract is chosen.
        ASSERT_TRUE(tap(p->getCheckBox_contract(34)));
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), c.doubles);
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Declarer, 0, 3), 4);
        if (c.mini) shot("contract-mini-bridge-declarer");
    }
}

// The chosen boxes line up without a gap: contract in slot 0, then the double if there is one,
// then the declarer. An undoubled contract thus puts the declarer in slot 1, a doubled or
// redoubled one in slot 2.
TEST_F(EntryContract, TheDeclarerTakesTheSlotNextToTheContractOrTheDouble) {
    start();
    struct Case {
        int dbl;
        int slot;
    };
    for (const Case c :
         {Case{0, 1}, Case{CBid_static::kDouble, 2}, Case{CBid_static::kRedouble, 2}}) {
        Panel* p = open(12);
        const engine::Rect R = p->getRect_client_zr();
        ASSERT_TRUE(tap(p->getCheckBox_contract(46)));
        if (c.dbl != 0) {
            ASSERT_TRUE(tap(p->getCheckBox_double(c.dbl)));
            EXPECT_TRUE(
                centred_in(p->getCheckBox_double(c.dbl), RectFunc::calcRect_btn_Seleted(R, 1)));
            // Ticking one of the two hides the other, and the note still asks for the declarer
            // because a double completes no required step.
            EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), 1);
            EXPECT_EQ(p->getLabel_Notes()->get_string(), note(kNoteDeclarer));
        }
        ASSERT_TRUE(tap(p->getCheckBox_Declarer(3)));
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_Declarer, 0, 3), 1);
        EXPECT_TRUE(
            centred_in(p->getCheckBox_Declarer(3), RectFunc::calcRect_btn_Seleted(R, c.slot)))
            << c.dbl;
        // Without a double, picking the declarer ends the chance to add one: both boxes go. With a
        // double, the ticked box stays in its slot.
        EXPECT_EQ(shown_among(p, &Panel::getCheckBox_double, 68, 69), c.dbl != 0 ? 1 : 0);
        EXPECT_EQ(p->getDoubleValue_fromInput(), c.dbl);
        if (c.dbl == CBid_static::kRedouble) shot("contract-redoubled-declarer");
    }
}

// The meaning of a result box depends on the contract's level, so a result must never outlive the
// contract or lead it was picked under. The test tries to carry one over by taps, and then to send
// without one.
TEST_F(EntryContract, NoTapsCanSendAResultTheDeclarerCannotTake) {
    start();
    Panel* p = open(13);
    // Every level offers exactly the results from no trick to all thirteen.
    for (int level = 1; level <= 7; ++level) {
        // A result is the tricks taken minus the 6 + level needed: at level 4, thirteen tricks
        // give +3 and none gives -10. Fourteen boxes and fourteen trick counts, with each value
        // found exactly once, leave no room for an impossible result.
        std::vector<int> values;
        for (int i = 0; i < 14; ++i) values.push_back(Panel::result_of_box(level, i));
        for (int tricks = 0; tricks <= 13; ++tricks)
            EXPECT_EQ(std::count(values.begin(), values.end(), tricks - 6 - level), 1)
                << level << " " << tricks;
    }
    // A result picked for 1NT does not carry over to 7NT.
    ASSERT_TRUE(tap(p->getCheckBox_contract(CBid_static::BuildBid(1, 4))));
    ASSERT_TRUE(tap(p->getCheckBox_Declarer(0)));
    ASSERT_TRUE(tap(p->getCheckBox_lead_suit(1)));
    ASSERT_TRUE(tap(p->getCheckBox_lead_Rank(5)));
    // At level 1 the first seven boxes run from made to +6, so box 6 is all thirteen tricks. The
    // same value would mean nineteen tricks in 7NT.
    ASSERT_TRUE(tap(p->getCheckBox_Result(6)));
    EXPECT_EQ(p->getResult_fromCheckBox(), 6);
    // Another lead suit takes the lead card, and with it the result, away.
    ASSERT_TRUE(tap(p->getCheckBox_lead_suit(2)));
    // The value 7 means no result is chosen.
    EXPECT_EQ(p->getResult_fromCheckBox(), 7);
    EXPECT_FALSE(shown(p->getBtn_SureSend()));
    // The button is hidden, so a tap could not reach it. Calling the handler directly checks that
    // it refuses incomplete input by itself.
    p->OnClick_btn(Panel::kBtnSure);
    EXPECT_EQ(result_check(), nullptr);
    // The first tap unticks 1NT, which brings the hidden contract boxes back; only then can 7NT be
    // tapped.
    ASSERT_TRUE(tap(p->getCheckBox_contract(CBid_static::BuildBid(1, 4))));
    ASSERT_TRUE(tap(p->getCheckBox_contract(CBid_static::BuildBid(7, 4))));
    ASSERT_TRUE(tap(p->getCheckBox_Declarer(0)));
    ASSERT_TRUE(tap(p->getCheckBox_lead_suit(1)));
    ASSERT_TRUE(tap(p->getCheckBox_lead_Rank(5)));
    EXPECT_EQ(p->getResult_fromCheckBox(), 7);
    EXPECT_FALSE(shown(p->getBtn_SureSend()));
    p->OnClick_btn(Panel::kBtnSure);
    EXPECT_EQ(result_check(), nullptr);
    // At level 7 there are no overtricks, so box 0 is made and boxes 1 to 13 are one to thirteen
    // down. Box 13 is sent as -13.
    ASSERT_TRUE(tap(p->getCheckBox_Result(13)));
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    EXPECT_EQ(confirm_and_sent_record()[k(key::kInputResult)].asInt(), -13);
}

// Three ways a send can come to nothing, one after the other on the same panel. Each starts from
// the input the one before left behind, so a lost tick would also spoil the steps that follow.
TEST_F(EntryContract, ACancelARefusalOrAFailedSendKeepsEveryBoxTicked) {
    start();
    Panel* p = open(14);
    enter_4h_by_south(p, true, 5);

    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_NE(result_check(), nullptr);
    ASSERT_TRUE(tap(result_check()->GetButton_cancel()));
    EXPECT_EQ(result_check(), nullptr);
    // The check dialog stands before the send: until it is confirmed, nothing goes to the server.
    EXPECT_TRUE(sent(msg::kBoardInput).empty());
    expect_4h_by_south_kept(p, true);

    // The server refuses the record with a note.
    Json::Value refusal = answer_message(msg::kNotes);
    // The refusal comes as a notes message in place of the board list, so the panel is not closed
    // and the text appears in a message box.
    refusal["pub_Notes"] = "Impossible result.";
    peer().answer(msg::kBoardInput, refusal);
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    confirm_and_sent_record();
    ASSERT_TRUE(run_until([&] { return !entries("Label", "Impossible result.").empty(); }));
    expect_4h_by_south_kept(p, true);
    ASSERT_TRUE(tap(find_node("MessageBox_20181012")->get_children().back()));

    // Nothing listens at the address any more: the check stays open.
    scene()->setting().set_strServerIP(loopback_address());
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    // confirm_and_sent_record is not used this time, because no record reaches the peer.
    ASSERT_TRUE(tap(result_check()->GetButton_sure()));
    EXPECT_EQ(entries("Label", "Not connect to Scoring server.").size(), 1u);
    EXPECT_NE(result_check(), nullptr);
    ASSERT_TRUE(tap(find_node("MessageBox_20181012")->get_children().back()));
    ASSERT_TRUE(tap(result_check()->GetButton_cancel()));
    expect_4h_by_south_kept(p, true);
    // The one message is the refused record. The cancelled and the failed send left no trace at
    // the peer.
    EXPECT_EQ(sent(msg::kBoardInput).size(), 1u);
}

// The board number in the answer decides, not the one in the request: board 15 is asked for each
// time, but the record names another board and must not replace the input.
TEST_F(EntryContract, AnAnswerForAnotherBoardLeavesThePanelAndItsInputAlone) {
    start();
    Panel* p = open(15);
    enter_4h_by_south(p, false, 5);
    // A real neighbouring board is tried as well as 0 and a negative number, which name no board.
    for (int wrong : {16, 0, -3}) {
        BoardOne_InputData other;
        other.set_iBoardNum(wrong);
        request_board(15, board_answer(other));
        EXPECT_EQ(p->get_iBoardNum(), 15) << wrong;
        expect_4h_by_south_kept(p, false);
    }
}

}  // namespace
}  // namespace test_support
