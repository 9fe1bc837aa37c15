// Every screen the players use, at the table's screen sizes in both
// languages, with names and notes as long as a real event sends: nothing
// runs into anything else, nothing leaves its screen, and every text is
// drawn at a size that can be read across the table. With TT_SHOTS set the
// walk also saves a picture of each screen (scripts/screenshots.sh).
// It opens no connection (nothing is asked of the address the settings
// name).
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

#include "TerminalHarness.h"
#include "TrayBidding.h"
#include "app/HelloWorld.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardNumList_toPad.h"
#include "bridge/BoardOne_InputData.h"
#include "bridge/Set_Line_up_toPad.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_Fill_Line_Up.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/View.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"

namespace test_support {
namespace {

struct Frame {
    int width;
    int height;
};

// Two sizes share the 2:3 shape at different scales (480x720 and 600x900); then come 3:4, 9:16 and
// a landscape 4:3. The entries must differ, because the test names are built from them.
const Frame kFrames[] = {{480, 720}, {600, 900}, {768, 1024}, {1080, 1920}, {1024, 768}};

// The first two names agree up to "Alexandra Ko", so shortening them carelessly would make them
// read the same. line_up() seats both at one table, and the Chinese list has a like pair. The
// short last name covers the other extreme.
const char* const kHome[] = {"Alexandra Konstantinova", "Alexandra Kowalewska",
                             "Bartholomew Fitzgerald-Smythe", "Bo Li"};
const char* const kAway[] = {"Maximiliano Hernández-Castillo", "Gina Rossi",
                             "Wilhelmina Oppenheimer", "Hugo Martin"};
// Around the main screen: longer still.
const char* const kSeats[] = {"Alexandra Konstantinova-Papadopoulou",
                              "Maximiliano Hernández-Castillo de la Vega",
                              "Bartholomew Fitzgerald-Smythe", "Wilhelmina Oppenheimer-Rothschild"};
const char* const kSeatsCn[] = {"欧阳娜塔莉亚·康斯坦丁诺娃·帕帕多普卢",
                                "慕容马克西米利亚诺·埃尔南德斯·卡斯蒂略", "司马巴塞洛缪·菲茨杰拉德",
                                "上官威廉明娜·奥本海默·罗斯柴尔德"};
const char* const kHomeCn[] = {"欧阳娜塔莉亚·康斯坦丁诺娃", "欧阳娜塔莉亚·科瓦列夫斯卡", "司马长风",
                               "李博"};
const char* const kAwayCn[] = {"慕容马克西米利亚诺", "罗吉娜", "上官威廉明娜", "马雨果"};

constexpr int kPass = CBid_static::kPass;

// How far a node's x and y units reach on the screen.
float world_scale_x(const engine::Node* n) {
    // The x axis is carried to (a, b), so its length is the scale whatever the rotation: a quarter
    // turn at scale 0.5 gives a = 0 and b = ±0.5, and still 0.5. Reading `a` alone would give 0
    // for such a label.
    const engine::AffineTransform& t = n->node_to_world_transform();
    return std::hypot(t.a, t.b);
}
float world_scale_y(const engine::Node* n) {
    const engine::AffineTransform& t = n->node_to_world_transform();
    return std::hypot(t.c, t.d);
}
// The size a label's text is drawn at, in design units.
float drawn_font_size(engine::Label* label) {
    // The transform takes in the scale of every parent, so a font of 30 inside a box scaled by 0.5
    // counts as 15.
    return label->get_font_size() * world_scale_y(label);
}

// The slack forgives rounding at the edges: a label that reaches 0.4 past its box still counts as
// inside, one that reaches 0.6 past does not.
bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.min_x() >= outer.min_x() - slack && inner.max_x() <= outer.max_x() + slack &&
           inner.min_y() >= outer.min_y() - slack && inner.max_y() <= outer.max_y() + slack;
}
// Boxes that merely touch, or share up to half a unit, count as apart. With one box ending at 100
// and the next starting at 99.6, the test is 99.6 < 99.5, so there is no overlap.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min_x() < b.max_x() - 0.5f && b.min_x() < a.max_x() - 0.5f &&
           a.min_y() < b.max_y() - 0.5f && b.min_y() < a.max_y() - 0.5f;
}
engine::Rect box_of(const engine::Node* n) {
    return n->get_world_bounding_box();
}

// Each run is one pair of frame size and language. The helpers fill the screens directly from data
// in that language, and the single test walks through them in order.
class Screens : public TerminalTest, public ::testing::WithParamInterface<std::tuple<Frame, int>> {
protected:
    // Nothing is sent: the screens are filled as the answers would fill
    // them, so that the walk needs no peer and no port.
    bool use_scripted_peer() const override { return false; }
    int language() const override { return std::get<1>(GetParam()); }
    // Language 0 is Chinese and 1 is English; the name generator at the end of the file relies on
    // the same values.
    bool chinese() const { return language() == 0; }

    // The frame is set after the base fixture is up and before the test calls start(), so the main
    // scene is built at the size under test. The director has to be told after the view has its
    // new size.
    void SetUp() override {
        TerminalTest::SetUp();
        const Frame f = std::get<0>(GetParam());
        engine::Director::instance().get_view()->set_frame_size(f.width, f.height);
        engine::Director::instance().on_frame_size_changed();
    }
    // The director and its view are shared by the whole process, so the size goes back to 480x720;
    // otherwise the next test would start with this one's frame.
    void TearDown() override {
        TerminalTest::TearDown();
        engine::Director::instance().get_view()->set_frame_size(480, 720);
        engine::Director::instance().on_frame_size_changed();
    }

    std::string suffix() const {
        const Frame f = std::get<0>(GetParam());
        return std::to_string(f.width) + "x" + std::to_string(f.height) +
               (chinese() ? "-cn" : "-en");
    }
    // The variable's presence is what counts, not its value. A picture is named like
    // "main-480x720-en", so the runs do not overwrite each other.
    void picture(const std::string& name) {
        if (std::getenv("TT_SHOTS") != nullptr) shot(name + "-" + suffix());
    }

    const char* const* home() const { return chinese() ? kHomeCn : kHome; }
    const char* const* away() const { return chinese() ? kAwayCn : kAway; }

    // Builds the answer to a board list request and hands it to the scene's own handler, so the
    // names and titles take the path a real answer takes, without a connection.
    void main_screen_with_long_names() {
        Json::Value a = answer_message(msg::kBoardList);
        BoardNumList_toPad list;
        // Board 3 gets a different flag from the other seven, and the check at the end still wants
        // a button for all eight.
        for (int b = 1; b <= 8; ++b) list.m_vecBoardNum.emplace_back(b, b != 3);
        const char* const* seats = chinese() ? kSeatsCn : kSeats;
        list.strPlayerName_n = seats[0];
        list.strPlayerName_e = seats[1];
        list.strPlayerName_s = seats[2];
        list.strPlayerName_w = seats[3];
        Json::Value record(Json::objectValue);
        list.Data_x_Json(&record, true);
        JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
        JsonFunc_std::Add_str_(&a, key::kSubtitle, chinese() ? "第2轮 开室" : "Round 2 Open room");
        JsonFunc_std::Add_str_(&a, key::kHomeTeam,
                               chinese() ? "北光桥牌俱乐部" : "Northern Lights");
        JsonFunc_std::Add_str_(&a, key::kAwayTeam, chinese() ? "海港俱乐部" : "Harbour Club");
        CommMsg_kk answer(msg::kBoardList);
        // Assigning through the base class replaces the whole JSON value, so what the handler
        // reads comes from `a`, not from the constructor.
        static_cast<Json::Value&>(answer) = a;
        scene()->inMsg_Recorder_getBoardNumList(&answer);
        ASSERT_EQ(scene()->board_buttons().size(), 8u);
    }

    // The calls decide the state the tray opens in: an unfinished auction leaves the bidding open,
    // three passes after a bid lead on to the opening lead and the result, and four passes give a
    // passed-out board.
    void open_tray(int board, const std::vector<int>& calls) {
        BoardOne_InputData input;
        input.set_iBoardNum(board);
        input.set_bHaveScreen(true);
        input.set_iVul(board % 4);
        input.set_strBidList(bidding(calls));
        scene()->open_tray(input);
        run_for(1);
    }

    // North and South get the two home names that start alike, and West gets the third away name.
    // Each seated name is taken from its own team's four players.
    Set_Line_up_toPad line_up() const {
        Set_Line_up_toPad form;
        form.strTeamName_home = chinese() ? "北光桥牌俱乐部" : "Northern Lights";
        form.strTeamName_away1 = chinese() ? "海港俱乐部" : "Harbour Club";
        for (int i = 0; i < 4; ++i) form.m_arrPlayers_home.AddOne(home()[i], false);
        for (int i = 0; i < 4; ++i) form.m_arrPlayers_away.AddOne(away()[i], false);
        form.strPlayerN = home()[0];
        form.strPlayerS = home()[1];
        form.strPlayerE = away()[0];
        form.strPlayerW = away()[2];
        form.strTableName = chinese() ? "第2轮 开室" : "Round 2 Open room";
        return form;
    }
};

// One scene is used throughout, so each pop-up is closed before the next is opened; one left open
// could take the following taps or spoil the picture. Pictures are taken ahead of the checks on
// the same screen, so they are there even when a check fails.
TEST_P(Screens, EveryScreenReadsWell) {
    start();
    main_screen_with_long_names();
    picture("main");
    {
        // The four names keep apart, on the screen, at a legible size.
        engine::Label* names[] = {
            scene()->getLabel_PLayerName_n(), scene()->getLabel_PLayerName_e(),
            scene()->getLabel_PLayerName_s(), scene()->getLabel_PLayerName_w()};
        const engine::Rect screen = PublicFunc_ui::getcalcRect_Screen();
        for (int a = 0; a < 4; ++a) {
            EXPECT_TRUE(inside(box_of(names[a]), screen)) << a;
            // The 0.01 allows for float error when a font has been scaled down exactly to the
            // legible size.
            EXPECT_GE(drawn_font_size(names[a]), PublicFunc_ui::legible_font_size() - 0.01f) << a;
            // Starting at a + 1 compares each of the six pairs once and no name with itself.
            for (int b = a + 1; b < 4; ++b)
                EXPECT_FALSE(overlap(box_of(names[a]), box_of(names[b]))) << a << " " << b;
        }
    }
    ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
    picture("menu");
    {
        // The menu stands above the button that opened it, on the screen.
        engine::Node* menu = find_node("DropMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(overlap(box_of(menu), box_of(scene()->getBtn_setting_2024())));
        EXPECT_TRUE(inside(box_of(menu), PublicFunc_ui::getcalcRect_Screen()));
    }
    // A tap in the corner, away from the menu, dismisses it before the tray is opened.
    ASSERT_TRUE(tap(engine::Point(2, 2)));

    // No three passes end this auction, so the tray still offers the button for the bid box.
    open_tray(5, {call(1, 2), kPass, call(2, 3)});
    picture("tray-bidding");
    Input_Tray2024_Ctrl* tray = scene()->getInput_Tray2024_Ctrl();
    ASSERT_TRUE(tap(tray->getBtn_CallBidBox_()));
    picture("bid-box");
    {
        // The bid box's veil lies on the tray, all of it and no more.
        Input_Tray_BidBox_BigWord* box = tray->getInput_Tray_BidBox_BigWord();
        const engine::Rect veil = box_of(box->getBtn_InterceptTouch());
        const engine::Rect panel = box_of(tray);
        EXPECT_NEAR(veil.min_x(), panel.min_x(), 1);
        EXPECT_NEAR(veil.max_x(), panel.max_x(), 1);
        EXPECT_NEAR(veil.min_y(), panel.min_y(), 1);
        EXPECT_NEAR(veil.max_y(), panel.max_y(), 1);
        ASSERT_TRUE(tap(box->getBtn_SureSend_bidbox()));
    }

    // Three passes close the auction at call(4, 2), which reads 4♥ in the summary. The first
    // caller also named hearts first, which makes that seat, N, the declarer. Suit 3 and rank 13,
    // tapped next, read as ♠K, so the cover must say "4♥ N · lead ♠K".
    open_tray(5, {call(1, 2), kPass, call(4, 2), kPass, kPass, kPass});
    picture("tray-lead");
    ASSERT_TRUE(tap(tray->getCheckBox_Openning_suit(3)));
    picture("tray-lead-ranks");
    ASSERT_TRUE(tap(tray->getCheckBox_Openning_Rank(13)));
    advance(1);
    ASSERT_TRUE(tap(tray->getCheckBox_Result_(0)));
    picture("tray-result");
    {
        // Texts in the boxes keep their proportions.
        std::vector<engine::Label*> labels{tray->getLabel_Openning_suit(3)};
        for (int k = 0; k < 14; ++k) labels.push_back(tray->getLabel_Result_(k));
        // A label takes on the scale of the box it sits in. If a box is stretched in one direction
        // only, the two scales differ and the text looks squashed, which the box checks alone
        // would not notice.
        for (engine::Label* label : labels)
            EXPECT_NEAR(world_scale_x(label), world_scale_y(label), 0.01f) << label->get_string();
        for (int k = 0; k < 14; ++k)
            EXPECT_TRUE(
                inside(box_of(tray->getLabel_Result_(k)), box_of(tray->getCheckBox_Result_(k))))
                << k;
        // OK's title stays on its button.
        Button_bb* ok = tray->getBtn_Send_OK();
        ASSERT_TRUE(ok->is_visible());
        EXPECT_TRUE(inside(box_of(ok->get_title_label()), box_of(ok)));
        // The cover says what was played, clear of the lead card on it.
        engine::LayerColor* played = tray->getLayer_PlayedSummary();
        ASSERT_TRUE(played->is_visible());
        std::string said;
        // The summary is made of several labels, joined here in child order. The cast is
        // unchecked, so the layer must hold nothing but labels.
        for (engine::Node* n : played->get_children())
            said += static_cast<engine::Label*>(n)->get_string();
        EXPECT_EQ(said, chinese() ? "4♥ N · 首攻 ♠K" : "4♥ N · lead ♠K");
        EXPECT_TRUE(inside(box_of(played), box_of(tray->getBtn_HideTray_())));
        EXPECT_FALSE(overlap(box_of(played), box_of(tray->getCheckBox_Openning_suit(3))));
        EXPECT_GE(drawn_font_size(static_cast<engine::Label*>(played->get_children().front())),
                  PublicFunc_ui::legible_font_size() - 0.01f);
    }
    // With no contract there is nothing to lead or to sum up: the passed-out text shows, clear of
    // OK, and the summary of the previous board must be hidden again.
    open_tray(6, {kPass, kPass, kPass, kPass});
    picture("tray-passed-out");
    {
        engine::Label* passed = tray->getLabel_PassedOut();
        ASSERT_TRUE(passed->is_visible());
        EXPECT_EQ(passed->get_string(), chinese() ? "四家不叫" : "Passed out");
        EXPECT_TRUE(inside(box_of(passed), box_of(tray)));
        EXPECT_FALSE(overlap(box_of(passed), box_of(tray->getBtn_Send_OK())));
        EXPECT_FALSE(tray->getLayer_PlayedSummary()->is_visible());
    }
    scene()->Hide_PopWnd_all(false);

    scene()->open_line_up(line_up());
    // The cast trusts the node's name, so a dialog given this name must be of this type.
    auto* lineup = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
    ASSERT_NE(lineup, nullptr);
    picture("line-up");
    // Seat buttons and name rows show each name inside its button, at a
    // legible size, and two names never read the same.
    auto reads_well = [&](const std::vector<Button_bb*>& buttons) {
        // The set is new for each call, so a name may appear both on a seat and in the list of
        // rows, but not twice within either. insert() reports false for a repeat, as when two long
        // names are cut to the same text.
        std::set<std::string> shown;
        for (Button_bb* b : buttons) {
            engine::Label* title = b->get_title_label();
            EXPECT_TRUE(inside(box_of(title), box_of(b))) << title->get_string();
            EXPECT_GE(drawn_font_size(title), PublicFunc_ui::legible_font_size() - 0.01f)
                << title->get_string();
            EXPECT_TRUE(shown.insert(title->get_string()).second) << title->get_string();
        }
    };
    reads_well({lineup->getBtn_PlayerName_n1(), lineup->getBtn_PlayerName_e(),
                lineup->getBtn_PlayerName_s(), lineup->getBtn_PlayerName_w()});
    ASSERT_TRUE(tap(lineup->getBtn_PlayerName_n1()));
    picture("line-up-names");
    {
        std::vector<Button_bb*> rows;
        for (engine::Node* n : lineup->getPlayerName_scrollView()->get_children())
            if (auto* b = dynamic_cast<Button_bb*>(n)) rows.push_back(b);
        // Tapping North lists the four home players, including the two that start alike. The count
        // also keeps reads_well() from passing on an empty list.
        EXPECT_EQ(rows.size(), 4u);
        reads_well(rows);
    }
    ASSERT_TRUE(tap(lineup->GetButton_cancel()));

    std::string calls;
    const char* some[] = {"1♥", "P", "2♠", "X", "XX", "P", "4♥", "P", "P", "P"};
    // Gives "1♥ 3s;P 5s;2♠ 7s" and so on up to "P 21s": ten calls parted by semicolons, with times
    // of one and two digits so that the cells differ in width.
    for (int i = 0; i < 10; ++i)
        calls += (i ? ";" : "") + std::string(some[i]) + " " + std::to_string(3 + i * 2) +
                 (chinese() ? "秒" : "s");
    // The viewer is open, as the menu opens it, when its answer comes.
    scene()->getDlg_BidList()->Import_ShowDlg_BidList("", 5, true);
    scene()->show_bid_list_times(calls, 5);
    scene()->getDlg_BidList()->getEditBox_Password()->set_text("td-demo2");
    picture("bid-list");
    {
        Dlg_BidList* dlg = scene()->getDlg_BidList();
        // Each cell starts under its column's letter, not left of it.
        engine::Label* headers[] = {dlg->getLabel_Seat_w(), dlg->getLabel_Seat_n(),
                                    dlg->getLabel_Seat_e(), dlg->getLabel_Seat_s()};
        float letter_left[4];
        for (int k = 0; k < 4; ++k) {
            // Drops the first two bytes of the header and keeps the letter at its end. The letter
            // is then measured alone in the same font, and its left edge found from the header's
            // right edge: with that at 100, a width of 20 and a scale of 0.5, the letter starts at
            // 90.
            const std::string letter = headers[k]->get_string().substr(2);
            engine::Ref<engine::Label> alone(engine::Label::create(
                letter, PublicFunc_ui::getFontName_wy(), headers[k]->get_font_size()));
            letter_left[k] = box_of(headers[k]).max_x() -
                             alone->get_content_size().width * world_scale_x(headers[k]);
        }
        const engine::Rect frame = box_of(dlg);
        int cells = 0;
        for (engine::Node* n : dlg->get_children()) {
            auto* cell = dynamic_cast<engine::Label*>(n);
            // The cells have no names, so they are picked out as labels at z-order 100 that are
            // not a blank. A change to that order in the dialog has to be made here too.
            if (cell == nullptr || n->get_local_z_order() != 100 || cell->get_string() == " ")
                continue;
            const engine::Rect r = box_of(cell);
            // The column comes from the cell's middle: in a frame from 0 to 400, a middle of 250
            // gives 2.5, so column 2. The headers above are listed in the same order from left to
            // right: W, N, E, S.
            const int column = static_cast<int>((r.mid_x() - frame.min_x()) * 4 / frame.width());
            ASSERT_GE(column, 0);
            ASSERT_LT(column, 4);
            EXPECT_GE(r.min_x(), letter_left[column] - 1) << cell->get_string();
            ++cells;
        }
        // All ten calls must have been found; without this count the loop would pass if it matched
        // no cell.
        EXPECT_EQ(cells, 10);
        // The typed password's eight marks show whole.
        engine::EditBox* box = dlg->getEditBox_Password();
        engine::Ref<engine::Label> marks(engine::Label::create(
            box->get_shown_text(), PublicFunc_ui::getFontName_wy(), box->get_font_size()));
        // The margin on each side is a quarter of the font size but at least 4: a font of 24 gives
        // 6, and a font of 12 gives 4 instead of 3. The marks must fit in the width less both
        // margins.
        const float pad = std::max(4.0f, 0.25f * box->get_font_size());
        EXPECT_LE(marks->get_content_size().width, box->get_content_size().width - 2 * pad);
    }
    scene()->Hide_PopWnd_all(false);

    BoardNumList_toPad boards;
    for (int b = 1; b <= 8; ++b) boards.m_vecBoardNum.emplace_back(b, true);
    scene()->open_clear_input(boards, false);
    picture("clear-input");
    {
        // "Clear bids" stands beside its tick square, inside its box.
        auto* dlg = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
        engine::CheckBox* clear = dlg->getCheckBox_ClearBidList("");
        const engine::Rect box = box_of(clear);
        // Relies on the text being the last child added to the check box.
        engine::Label* text = static_cast<engine::Label*>(clear->get_children().back());
        // The left 22 per cent of the box is kept for the tick square, so in a box 100 wide the
        // text may start at 22 or later.
        EXPECT_GE(box_of(text).min_x(), box.min_x() + 0.22f * box.width());
        EXPECT_TRUE(inside(box_of(text), box));
    }
    ASSERT_TRUE(tap(static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"))->GetButton_cancel()));

    BoardHistoryList_toPad history;
    for (int b = 1; b <= 4; ++b) {
        BoardHistoryList_toPad::BoardHistory_one row;
        row.iBoardNum = b;
        row.strDeclarer_Contract_Result = "S 4♥ =";
        row.iBaseScore = 420;
        history.m_vecHistory.push_back(row);
    }
    scene()->open_history("Open room", history);
    picture("history");
    {
        // "Check completed" and "Cancel" are drawn at one size, each across
        // its button.
        auto* dlg = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
        engine::Label* ok = dlg->GetButton_sure()->get_title_label();
        engine::Label* cancel = dlg->GetButton_cancel()->get_title_label();
        // Compares the sizes as drawn, since equal font sizes under different button scales would
        // still look unequal. The loop below then checks the titles sideways, with no slack.
        EXPECT_NEAR(drawn_font_size(ok), drawn_font_size(cancel), 0.01f);
        for (Button_bb* b : {dlg->GetButton_sure(), dlg->GetButton_cancel()}) {
            const engine::Rect title = box_of(b->get_title_label());
            EXPECT_GE(title.min_x(), box_of(b).min_x());
            EXPECT_LE(title.max_x(), box_of(b).max_x());
        }
    }
    ASSERT_TRUE(tap(static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"))
                        ->GetButton_cancel()));

    std::string note;
    // Fourteen numbered sentences make the note long, and the closing mark lets the picture show
    // whether the text is drawn to its end.
    for (int i = 0; i < 14; ++i)
        note += chinese() ? "本桌的第" + std::to_string(i + 1) + "条说明很长。"
                          : "Line " + std::to_string(i + 1) + " of a long note from the TD. ";
    note += chinese() ? "完" : "END";
    scene()->ShowToast_wy(note);
    picture("message-box");
}

// Five frames in two languages make ten runs of the walk.
INSTANTIATE_TEST_SUITE_P(AllSizes, Screens,
                         ::testing::Combine(::testing::ValuesIn(kFrames), ::testing::Values(1, 0)),
                         [](const ::testing::TestParamInfo<std::tuple<Frame, int>>& info) {
                             const Frame f = std::get<0>(info.param);
                             // Gives names like "480x720English". GoogleTest accepts only letters,
                             // digits and underscores here, so the dash used in suffix() would not
                             // do.
                             return std::to_string(f.width) + "x" + std::to_string(f.height) +
                                    (std::get<1>(info.param) == 0 ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace test_support
