// The tricks entry panel against a scripted peer: the server's declarer and
// point texts, the steps, the message 141 and a cancelled check.
#include <string>

#include "Entry_fixture.h"
#include "bridge/ContractInfo_oneHistory.h"
#include "panels/Input_WinTrick_Ctrl.h"
#include "panels/Input_normal_Ctrl2024.h"
#include "support/WireValues.h"
#include "util/KK_CnEn.h"

namespace test_support {
namespace {

using Panel = Input_WinTrick_Ctrl;

// The panel's prompt for each step, with the Chinese and English wording in one string. A label is
// compared with the part that note() picks, so that part must equal the panel's text exactly.
const char* const kNoteDeclarer = "请选择庄家||Please select the declarer||<其它>";
const char* const kNoteSuit = "请选择花色||Please select the suit||<其它>";
const char* const kNoteTricks = "请选择结果||Please select the result||<其它>";
const char* const kNoteCheck = "请检查||Please carefully check||<其它>";

// Opens the tricks panel through a real 131 request and counts which of its boxes can be seen. A
// step counts as hidden when its boxes or any parent of them are invisible, because the counting
// goes through shown().
class EntryTricks : public EntryTest {
protected:
    // Opens `board` as a tricks board and returns the scene's panel. A `declarer` outside 0 to 3
    // stands for a server that names nobody. The checks are EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    Panel* open(int board, int declarer, const std::string& ns = "NS 24 HCP",
                const std::string& ew = "EW 16 HCP") {
        BoardOne_InputData record;
        record.set_iBoardNum(board);
        // This flag decides which panel the answer opens: with it set, the tricks panel must show
        // and the normal contract panel must stay hidden.
        record.set_bWinTrickBridge(true);
        record.set_iDeclarer_winTrick(declarer);
        record.set_strHCP_NS_winTrick(ns);
        record.set_strHCP_EW_winTrick(ew);
        request_board(board, board_answer(record));
        Panel* panel = scene()->getInput_WinTrick_Ctrl();
        EXPECT_TRUE(shown(panel));
        EXPECT_FALSE(shown(scene()->getInput_normal_Ctrl2024()));
        return panel;
    }

    std::string note(const char* text) {
        return KK_CnEn::pickupText_byLag(text, scene()->getLanguageCode_zr());
    }
    int shown_strains(Panel* p) {
        int n = 0;
        for (int s = 0; s <= 4; ++s) n += shown(p->getCheckBox_SuitID_contract(s));
        return n;
    }
    int shown_tricks(Panel* p) {
        int n = 0;
        // Both ends count, 0 and 13 tricks, so a fully shown step gives 14.
        for (int t = 0; t <= 13; ++t) n += shown(p->getCheckBox_Result_winTrick(t));
        return n;
    }
};

TEST_F(EntryTricks, APresetDeclarerOpensWithTheStrainsAndNineHeartTricksBySouthSend34AndPlus2) {
    start();
    // The reply to the sent result is a board list in which 17 is no longer open and 18 is.
    peer().answer(msg::kBoardInput, board_list_answer({{17, false}, {18, true}}));
    // English is 1 and Chinese is 0. Both rounds enter the same board, so the second also shows
    // that the panel opens clean after a finished entry.
    for (int lang : {1, 0}) {
        set_language(lang);
        const std::string suffix = lang == 1 ? "-en" : "-cn";
        Panel* p = open(17, 2);
        EXPECT_EQ(p->getDeclarer_fromInput(), 2);
        EXPECT_TRUE(ticked(p->getCheckBox_Declarer(2)));
        EXPECT_EQ(shown_strains(p), 5);
        // The tricks stay hidden until a strain is chosen, even though the declarer is already
        // set.
        EXPECT_EQ(shown_tricks(p), 0);
        EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteSuit));
        // The point lines are the server's texts as they came, in red.
        EXPECT_EQ(p->getLabel_Notes_HCP_NS()->get_string(), "NS 24 HCP");
        EXPECT_EQ(p->getLabel_Notes_HCP_EW()->get_string(), "EW 16 HCP");
        for (engine::Label* l : {p->getLabel_Notes_HCP_NS(), p->getLabel_Notes_HCP_EW()})
            EXPECT_EQ(l->get_text_color(), engine::Color4B(220, 0, 0, 255));
        shot("tricks-1-open" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(2)));
        EXPECT_EQ(shown_tricks(p), 14);
        EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteTricks));
        // Choosing the strain is not enough to send; the button appears only with the number of
        // tricks.
        EXPECT_FALSE(shown(p->getBtn_SureSend()));
        for (int t = 0; t <= 13; ++t) {
            EXPECT_EQ(p->getLabel_Result(t)->get_string(), std::to_string(t));
            // The colour changes between 6 and 7, since seven tricks are the fewest that make a
            // contract at the one level.
            EXPECT_EQ(p->getLabel_Result(t)->get_text_color(),
                      t <= 6 ? engine::Color4B(0, 0, 144, 255) : engine::Color4B(192, 0, 0, 255));
        }
        shot("tricks-2-tricks" + suffix);

        ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(9)));
        EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteCheck));
        ASSERT_TRUE(shown(p->getBtn_SureSend()));
        shot("tricks-3-ok" + suffix);

        ASSERT_TRUE(tap(p->getBtn_SureSend()));
        Dlg_EW_Sure* dlg = result_check();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->getLabel_Notes()->get_string(),
                  "17 : " + ContractInfo_oneHistory::getText_Contract_winTrick(2, 2, 9, lang));
        // The colour follows the declarer's side: this orange for North and South, blue for East
        // and West.
        EXPECT_EQ(dlg->getLabel_Notes()->get_text_color(), engine::Color4B(228, 80, 12, 255));
        shot("tricks-4-check" + suffix);
        const Json::Value record = confirm_and_sent_record();
        EXPECT_EQ(record[k(key::kInputBoardNum)].asInt(), 17);
        // A tricks board is sent as a one-level contract in the chosen strain, 32 + strain: hearts
        // are 2, which gives 34.
        EXPECT_EQ(record[k(key::kInputContract)].asInt(), 34);
        EXPECT_EQ(record[k(key::kInputDeclarer)].asInt(), 2);
        // The result counts from the seven tricks of a one-level contract: 9 - 7 = 2.
        EXPECT_EQ(record[k(key::kInputResult)].asInt(), 2);
        // These keys must be missing altogether, not sent as zero. The record is const, so the
        // reads above cannot have added a key by looking it up.
        for (const char* absent : {"8", "12", "15", "51", "52", "53"})
            EXPECT_FALSE(record.isMember(absent)) << absent;
        // Wait until the panel has closed; otherwise the next round's check that it is shown could
        // pass on the panel still open from this one.
        ASSERT_TRUE(run_until([&] { return !shown(p); }));
    }
}

TEST_F(EntryTricks, TheTricksWonBecomeTheResultAgainstSevenInTheChosenStrain) {
    start();
    struct Case {
        int declarer;
        int strain;
        int tricks;
        int contract;
        int result;
    };
    peer().answer(msg::kBoardInput, board_list_answer({{18, true}}));
    // Each seat declares once, and the tricks include both ends of the range and both sides of
    // seven: 0 gives -7, 6 gives -1, 7 gives 0 and 13 gives 6. The contract depends on the strain
    // alone, so strain 4 gives 36 whatever the tricks.
    const Case cases[] = {
        {0, 0, 0, 32, -7}, {1, 4, 13, 36, 6}, {3, 3, 7, 35, 0}, {2, 1, 6, 33, -1}};
    for (const Case& c : cases) {
        // No declarer from the server: the players choose one.
        Panel* p = open(18, -1);
        ASSERT_TRUE(tap(p->getCheckBox_Declarer(c.declarer)));
        ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(c.strain)));
        ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(c.tricks)));
        ASSERT_TRUE(tap(p->getBtn_SureSend()));
        // Odd seats are East and West, even seats North and South.
        EXPECT_EQ(
            result_check()->getLabel_Notes()->get_text_color(),
            c.declarer % 2 ? engine::Color4B(19, 53, 143, 255) : engine::Color4B(228, 80, 12, 255));
        const Json::Value record = confirm_and_sent_record();
        EXPECT_EQ(record[k(key::kInputContract)].asInt(), c.contract) << c.tricks;
        EXPECT_EQ(record[k(key::kInputDeclarer)].asInt(), c.declarer) << c.tricks;
        EXPECT_EQ(record[k(key::kInputResult)].asInt(), c.result) << c.tricks;
        ASSERT_TRUE(run_until([&] { return !shown(p); }));
    }
}

TEST_F(EntryTricks, ADeclarerThatNamesNoSeatPreselectsNothing) {
    start();
    // Seats run from 0 to 3, so these lie below and above the range. Each must read back as -1 and
    // not as the number the server sent.
    for (int preset : {-1, 4, 9, -7}) {
        Panel* p = open(19, preset);
        EXPECT_EQ(p->getDeclarer_fromInput(), -1) << preset;
        EXPECT_EQ(shown_strains(p), 0) << preset;
        EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteDeclarer));
    }
    shot("tricks-no-declarer");
}

TEST_F(EntryTricks, UntickingTheDeclarerHidesAndClearsTheStrainAndTheTricks) {
    start();
    Panel* p = open(20, 1);
    ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(4)));
    ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(8)));
    // A tap on a ticked box unticks it. The later steps depend on the declarer, so their choices
    // must go too and not merely be hidden.
    ASSERT_TRUE(tap(p->getCheckBox_Declarer(1)));
    EXPECT_EQ(p->getDeclarer_fromInput(), -1);
    EXPECT_EQ(p->getSuitID_Contract_fromInput(), -1);
    EXPECT_EQ(p->getResult_fromCheckBox(), -1);
    EXPECT_EQ(shown_strains(p), 0);
    EXPECT_EQ(shown_tricks(p), 0);
    EXPECT_FALSE(shown(p->getBtn_SureSend()));
    EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteDeclarer));
    // Another declarer starts the strain afresh; a new strain the tricks.
    ASSERT_TRUE(tap(p->getCheckBox_Declarer(3)));
    EXPECT_EQ(shown_strains(p), 5);
    // Strain 0, then 8 tricks, then strain 1: the new strain must drop the 8, and with it the send
    // button, so that a count entered for one strain is never sent with another.
    ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(0)));
    ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(8)));
    ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(1)));
    EXPECT_EQ(p->getResult_fromCheckBox(), -1);
    EXPECT_FALSE(shown(p->getBtn_SureSend()));
    // The tricks can be unticked again.
    ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(8)));
    // The first tap ticks 8 and this second one unticks it, which brings back the prompt for the
    // tricks while the strain stays chosen.
    ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(8)));
    EXPECT_EQ(p->getResult_fromCheckBox(), -1);
    EXPECT_EQ(p->getLabel_Notes_()->get_string(), note(kNoteTricks));
}

TEST_F(EntryTricks, CancelInTheResultCheckKeepsTheInputAndSendsNothing) {
    start();
    Panel* p = open(21, 0);
    ASSERT_TRUE(tap(p->getCheckBox_SuitID_contract(3)));
    ASSERT_TRUE(tap(p->getCheckBox_Result_winTrick(10)));
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(result_check()->GetButton_cancel()));
    // Cancelling takes the dialog out of the node tree, so the lookup finds nothing.
    EXPECT_EQ(result_check(), nullptr);
    EXPECT_TRUE(sent(msg::kBoardInput).empty());
    EXPECT_TRUE(shown(p));
    EXPECT_EQ(p->getDeclarer_fromInput(), 0);
    EXPECT_EQ(p->getSuitID_Contract_fromInput(), 3);
    EXPECT_EQ(p->getResult_fromCheckBox(), 10);
    EXPECT_TRUE(shown(p->getBtn_SureSend()));
    // An answer naming another board changes none of it.
    BoardOne_InputData other;
    other.set_iBoardNum(22);
    other.set_bWinTrickBridge(true);
    // The request is for 21 but the answer's record says 22. The helper waits until no answer is
    // pending and then runs a little longer, so the checks below see the panel after the
    // mismatched answer was handled.
    request_board(21, board_answer(other));
    EXPECT_EQ(p->get_iBoardNum(), 21);
    EXPECT_EQ(p->getResult_fromCheckBox(), 10);
}

}  // namespace
}  // namespace test_support
