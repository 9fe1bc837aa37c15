// A finished board's greyed button and the hand-record view, against a
// scripted peer that announces hand records (key 93 of its board list) or
// does not.
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "bridge/HandRecord_toPad.h"
#include "dialogs/Dlg_HandRecord.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

// A published board: North J8.AK985.AJ6.AJ8, a grand slam for North-South.
constexpr const char* kDeal =
    "N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64";

// Builds the peer's answer for one board, always with the same deal and table result. With
// `analysed` false the trick table and the par are left unset, as before the double-dummy analysis
// is ready.
Json::Value hand_record_answer(int board, bool analysed = true) {
    HandRecord_toPad record;
    record.iBoardNum = board;
    record.strDeal = kDeal;
    record.iVul = 0;
    if (analysed) {
        // Rows are the seats from North clockwise, columns the strains 0 to 4. North and South
        // take all 13 tricks in strain 4, no trumps, which is what makes 7NT the par.
        const int tricks[4][5] = {
            {10, 13, 13, 8, 13}, {1, 0, 0, 5, 0}, {10, 13, 13, 8, 13}, {1, 0, 0, 5, 0}};
        for (int seat = 0; seat < 4; ++seat) {
            for (int strain = 0; strain < 5; ++strain)
                record.set_tricks(seat, strain, tricks[seat][strain]);
        }
        // 7NT not vulnerable: 220 for the tricks, 300 for game and 1000 for the grand slam make
        // 1520.
        record.iParScore = 1520;
        record.strParContract = "NS 7NT";
    }
    record.strTableResult = "N 6♥ +1";
    // 6♥ with an overtrick, not vulnerable: 180 + 30 for the tricks, 300 for game and 500 for the
    // small slam make 1010.
    record.iTableScore = 1010;
    Json::Value a = answer_message(msg::kHandRecord);
    Json::Value value(Json::objectValue);
    record.Data_x_Json(&value, true);
    a[k(key::kRecord)] = value;
    return a;
}

// Refreshes the board list with or without the hand-record offer, and reads back the label texts
// on the screen to see what the view shows.
class HandRecordView : public TerminalTest {
protected:
    // Board 1 finished, board 2 open; `offered` is the server's key 93.
    void refresh(bool offered) {
        Json::Value list = board_list_answer({{1, false}, {2, true}});
        // Without the offer the key is left out of the list, not sent as false, so that case
        // covers a server that does not know the key.
        if (offered) JsonFunc_std::Add_bool_byINT(&list, key::kHandRecords, true);
        peer().answer(msg::kBoardList, list);
        // A second refresh must wait for its own answer, not see the last one's buttons.
        const std::size_t before = sent(msg::kBoardList).size();
        ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
        ASSERT_TRUE(wait_sent(msg::kBoardList, before + 1));
        // The flag is part of the condition because the button count is 2 after either kind of
        // list and so cannot show that this one was taken in.
        ASSERT_TRUE(run_until([&] {
            return scene()->pending_answers() == 0 && scene()->board_buttons().size() == 2 &&
                   scene()->get_bHandRecords() == offered;
        }));
    }

    // Collects the texts of the Label entries without picking out the dialog's own, so a
    // main-screen label with the same wording would match as well.
    std::vector<std::string> view_texts() {
        std::vector<std::string> texts;
        for (const Json::Value& e : entries("Label")) texts.push_back(e["text"].asString());
        return texts;
    }
    // The whole text must match; a label that merely contains `text` does not count.
    bool shows(const std::string& text) {
        for (const auto& t : view_texts()) {
            if (t == text) return true;
        }
        return false;
    }
};

TEST_F(HandRecordView, WithoutTheServersKeyAFinishedBoardStaysGreyAndAsksForNothing) {
    start();
    refresh(false);
    EXPECT_FALSE(scene()->get_bHandRecords());
    EXPECT_FALSE(scene()->board_buttons()[0]->is_enabled());
    ASSERT_TRUE(tap(scene()->board_buttons()[0].get()));
    // Calling the request directly is refused too, so the guard does not rest on the button alone.
    EXPECT_FALSE(scene()->Send_getHandRecord(1));
    // The open board's request shows the taps were taken, in order.
    ASSERT_TRUE(tap(scene()->board_buttons()[1].get()));
    ASSERT_TRUE(wait_sent(msg::kBoardDetail));
    EXPECT_TRUE(sent(msg::kHandRecord).empty());
    EXPECT_EQ(entries("Dlg_HandRecord").size(), 0u);
}

TEST_F(HandRecordView, TheGreyedButtonOpensTheBoardsHandRecordAndATapClosesIt) {
    start();
    peer().answer(msg::kHandRecord, hand_record_answer(1));
    refresh(true);
    // The scene owns the button; this pointer is only borrowed from its list.
    engine::Button* done = scene()->board_buttons()[0].get();
    // Greyed is not the same as disabled here: the button looks finished but still takes the tap
    // that opens the record.
    EXPECT_TRUE(done->is_greyed());
    EXPECT_EQ(done->get_title_color().r, 64);
    ASSERT_TRUE(tap(done));
    ASSERT_TRUE(wait_sent(msg::kHandRecord));
    EXPECT_EQ(sent(msg::kHandRecord)[0][k(key::kBoardNum)].asInt(), 1);
    // The finished board must ask for its hand record and not for the board detail that would open
    // it for entry.
    EXPECT_TRUE(sent(msg::kBoardDetail).empty());
    ASSERT_TRUE(run_until([&] { return entries("Dlg_HandRecord").size() == 1; }));
    // AK985 and AJ8 are North's hearts and clubs, K97632 West's spades. The comparison with par is
    // the table score less the par score: 1010 - 1520 = -510.
    for (const char* text : {"AK985", "AJ8", "K97632", "Par: NS 7NT, NS +1520",
                             "This table: N 6♥ +1, NS +1010, against par -510", "Dealer N"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
    shot("hand-record-480x720-en");
    // The middle of the 480 by 720 frame.
    ASSERT_TRUE(tap(engine::Point(240, 360)));
    ASSERT_TRUE(run_until([&] { return entries("Dlg_HandRecord").empty(); }));
    // The main screen takes taps again: the open board still opens.
    ASSERT_TRUE(tap(scene()->board_buttons()[1].get()));
    ASSERT_TRUE(wait_sent(msg::kBoardDetail));
}

TEST_F(HandRecordView, ARecordOfAnotherBoardOrWithoutCardsOpensNothing) {
    start();
    refresh(true);
    Json::Value no_cards = hand_record_answer(1);
    // The rest of the record stays intact, so the missing deal alone must keep the view from
    // opening.
    no_cards[k(key::kRecord)].removeMember(k(hand::kDeal));
    for (const Json::Value& answer : {hand_record_answer(2), no_cards}) {
        peer().answer(msg::kHandRecord, answer);
        const std::size_t before = sent(msg::kHandRecord).size();
        ASSERT_TRUE(scene()->Send_getHandRecord(1));
        ASSERT_TRUE(wait_sent(msg::kHandRecord, before + 1));
        // Only when no answer is pending has the terminal dealt with this one; checking for the
        // dialog earlier would pass without testing anything.
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_EQ(entries("Dlg_HandRecord").size(), 0u);
    }
}

TEST_F(HandRecordView, TheViewReadsInBothLanguagesAtASessionsSizeAndAtAPhonesSize) {
    struct Case {
        int width, height, language;
        const char* name;
        const char* par;
    } cases[] = {
        {480, 720, 0, "hand-record-480x720-zh", "最优: 南北 7NT, 南北 +1520"},
        {1080, 1920, 0, "hand-record-1080x1920-zh", "最优: 南北 7NT, 南北 +1520"},
        {1080, 1920, 1, "hand-record-1080x1920-en", "Par: NS 7NT, NS +1520"},
    };
    // The director is a single shared instance, so a changed frame size outlasts the scene; the
    // standard size is put back at the end.
    engine::Director& d = engine::Director::instance();
    start();
    for (const Case& c : cases) {
        d.get_view()->set_frame_size(c.width, c.height);
        d.on_frame_size_changed();
        scene()->setting().set_iLanguageCode_(c.language);
        peer().answer(msg::kHandRecord, hand_record_answer(1));
        refresh(true);
        const std::size_t before = sent(msg::kHandRecord).size();
        ASSERT_TRUE(tap(scene()->board_buttons()[0].get()));
        ASSERT_TRUE(wait_sent(msg::kHandRecord, before + 1));
        ASSERT_TRUE(run_until([&] { return entries("Dlg_HandRecord").size() == 1; }));
        EXPECT_TRUE(shows(c.par)) << c.name;
        shot(c.name);
        auto* dlg = static_cast<Dlg_HandRecord*>(find_node("Dlg_HandRecord"));
        ASSERT_NE(dlg, nullptr);
        // If the dialog stayed, the next round's wait for exactly one could be met by this old
        // one.
        dlg->remove_from_parent();
        advance(3);  // past the refresh guard
    }
    // Before the analysis is in, the view says so.
    peer().answer(msg::kHandRecord, hand_record_answer(1, false));
    // The language is still English from the last case, which the expected sentence relies on.
    ASSERT_TRUE(scene()->Send_getHandRecord(1));
    ASSERT_TRUE(run_until([&] { return entries("Dlg_HandRecord").size() == 1; }));
    EXPECT_TRUE(shows("The double-dummy analysis is not ready yet."));
    shot("hand-record-1080x1920-en-pending");
    d.get_view()->set_frame_size(480, 720);
    d.on_frame_size_changed();
}

// Tests the text function alone, with no terminal or peer. A side named twice running is written
// once, so "NS 4H;NS 4S" gives "NS 4♥, 4♠", while different seats are both named. Doubling and
// over- or undertricks are kept as they are, and an empty par gives "?".
TEST(HandRecordText, ParContractsReadWithSuitSymbolsInEitherLanguage) {
    struct Case {
        const char* contracts;
        int language;
        const char* text;
    } cases[] = {
        {"NS 4H", 1, "NS 4♥"},         {"NS 4H;NS 4S", 1, "NS 4♥, 4♠"},
        {"EW 5DX-2", 0, "东西 5♦X-2"}, {"N 3NT+1;S 3NT+1", 0, "北 3NT+1, 南 3NT+1"},
        {"Pass", 1, "all pass"},       {"", 1, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dlg_HandRecord::par_contract_text(c.contracts, c.language), c.text)
            << c.contracts;
    }
}

}  // namespace
}  // namespace test_support
