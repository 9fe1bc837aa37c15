// The line-up, the history check and the movement sheet against a scripted
// peer, with screenshots of every dialog in both languages.
#include <climits>
#include <set>

#include "Dialogs_scenario.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_CallReferee.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_Fill_Line_Up.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/Dlg_MovementSheet.h"
#include "dialogs/History_Row_layout.h"
#include "dialogs/MovementSheet_Row_layout.h"
#include "engine/scene/EditBox.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

// The order matters: two_teams seats entry 0 at North and entry 1 at South, and the tests expect
// "Alice Chen" as the first row of the home list.
const char* const kHome[] = {"Alice Chen", "Bo Li",   "Carla Diaz", "Dev Patel",
                             "Elin Berg",  "Feng Wu", "Grace Ho",   "Hana Kim"};
// Entry 0 sits East. Entry 3, "Jun Sato", is the name the menu test picks for West, so renaming
// either breaks that test.
const char* const kAway[] = {"Gina Rossi",  "Hugo Martin", "Ivan Petrov", "Jun Sato",
                             "Kara Okafor", "Luis Gomez",  "Mia Novak",   "Nils Lund"};

// Used for the Chinese screenshots only. Entries 0 and 1 take the same seats as in the English
// list.
const char* const kHomeCn[] = {"陈爱丽", "李博", "张卡拉", "王德福",
                               "刘宜林", "吴峰", "何嘉欣", "金花"};
const char* const kAwayCn[] = {"罗吉娜", "马雨果", "彭伊万", "佐藤俊",
                               "欧卡拉", "高路易", "倪米娅", "伦尼尔"};

// Builds a full line-up form with eight names a side. The seats are filled by list index, so both
// languages show the same picture with different text.
Set_Line_up_toPad two_teams(bool chinese = false) {
    Set_Line_up_toPad form;
    form.strTeamName_home = chinese ? "北光队" : "Northern Lights";
    form.strTeamName_away1 = chinese ? "海港俱乐部" : "Harbour Club";
    for (const char* n : chinese ? kHomeCn : kHome) form.m_arrPlayers_home.AddOne(n, false);
    for (const char* n : chinese ? kAwayCn : kAway) form.m_arrPlayers_away.AddOne(n, false);
    form.strPlayerN = chinese ? kHomeCn[0] : kHome[0];
    form.strPlayerS = chinese ? kHomeCn[1] : kHome[1];
    form.strPlayerE = chinese ? kAwayCn[0] : kAway[0];
    // West stays empty so that a test can see a seat button with its letter alone, "W:", and then
    // fill it.
    form.strPlayerW = "";
    form.strTableName = chinese ? "第2轮 开室" : "Round 2 Open room";
    return form;
}

// Sixteen rows with varied contracts for the history list. Text and score are paired by index, so
// both arrays and the loop bound must change together.
BoardHistoryList_toPad sixteen_boards() {
    const char* lines[] = {"N 4♠ =",   "E 3NT +1",  "S 2♥ -1",  "W 4♥ X -2", "N 6♦ =", "E 1NT =",
                           "S 3♣ +2",  "W 5♣ X -1", "N 3NT -2", "E 2♠ +1",   "S 4♥ =", "W 3♦ =",
                           "N 2NT +1", "E 4♠ X =",  "S 7♣ -1",  "W 1♥ +3"};
    // Seen from North-South: a positive score goes to the NS column, a negative one to the EW
    // column without its sign. Entry 1, "E 3NT +1" with -630, therefore reads 630 under EW.
    const int scores[] = {420,  -630, -100, 500,  920, -90,  150,  200,
                          -200, -140, 620,  -110, 150, -590, -100, -170};
    BoardHistoryList_toPad h;
    for (int i = 0; i < 16; ++i) {
        BoardHistoryList_toPad::BoardHistory_one row;
        row.iBoardNum = i + 1;
        row.strDeclarer_Contract_Result = lines[i];
        row.iBaseScore = scores[i];
        h.m_vecHistory.push_back(row);
    }
    return h;
}

// Eight tables made from sixteen teams. Table t + 1 takes teams 2t and 2t + 1, so t = 2 gives
// table "3" with Castle Hill against Bay Bridge. The table number is text, while the own table it
// is matched with is a number.
Movement_Sheet_recorder_toPad eight_tables() {
    const char* teams[] = {"Northern Lights", "Harbour Club", "Riverside",  "Old Mill",
                           "Castle Hill",     "Bay Bridge",   "Green Park", "Lakeside",
                           "Hill Top",        "North Star",   "Sea View",   "West End",
                           "Pine Grove",      "Kings Road",   "Red Lion",   "Blue Bell"};
    Movement_Sheet_recorder_toPad sheet;
    for (int t = 0; t < 8; ++t) {
        Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad row;
        row.strHomeTeam_Pair0_Indi0 = teams[2 * t];
        row.strAwayTeam_Pair1_Indi1 = teams[2 * t + 1];
        row.strTableNum = std::to_string(t + 1);
        sheet.m_vecTable.push_back(row);
    }
    return sheet;
}

// Adds a row reader to the scenario base. The tests reach a dialog in two ways: through the menu
// with an answer from the scripted peer, or directly through an open_ method of the scene with
// local data, which needs no request.
class Viewers : public DialogScenario {
protected:
    // The rows of a list, heading first, top to bottom.
    template <class Row>
    static std::vector<Row*> rows_of(engine::Node* list) {
        std::vector<Row*> rows;
        // A child of another type is skipped by the cast. The pointers stay owned by the list, so
        // they must not be used once the dialog has closed.
        for (engine::Node* n : list->get_children())
            if (auto* r = dynamic_cast<Row*>(n)) rows.push_back(r);
        // y grows upwards, so the largest y is the top row. Sorting by place rather than trusting
        // the order of the children makes index 0 the heading and index 1 the first data row.
        std::sort(rows.begin(), rows.end(),
                  [](Row* a, Row* b) { return a->get_position().y > b->get_position().y; });
        return rows;
    }
};

// --- line-up --------------------------------------------------------------

TEST_F(Viewers, TheLineUpFromTheMenuPutsAPickedNameOnItsSeatAndSendsItWhole) {
    Set_Line_up_toPad form = two_teams();
    // A name that itself holds a colon. The seat button shows a letter, a colon and the name, so
    // taking the text after the last colon would give " the elder" instead of the whole name.
    form.m_arrPlayers_home.AddOne("Li: the elder", false);
    Json::Value answer = answer_message(msg::kLineUpForm);
    Json::Value record(Json::objectValue);
    // With true the form writes itself into the Json value. The peer then sends it as the record
    // of the answer, so the dialog is filled by way of the wire format.
    form.Data_x_Json(&record, true);
    answer[k(key::kRecord)] = record;
    start();
    // Must be set before the menu command, because the peer replies with it as soon as the request
    // arrives.
    peer().answer(msg::kLineUpForm, answer);
    open_menu_command("Fill line-up");
    // Request first, dialog second: the form is built from the answer, so the dialog is waited for
    // separately and not expected right after the tap.
    ASSERT_TRUE(wait_sent(msg::kLineUpForm));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_Fill_Line_Up") != nullptr; }));
    auto* dlg = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
    EXPECT_EQ(dlg->getBtn_PlayerName_n1()->get_title_text(), "N:Alice Chen");
    EXPECT_EQ(dlg->getBtn_PlayerName_w()->get_title_text(), "W:");
    EXPECT_EQ(dlg->getLabel_TeamName_home()->get_string(), "Home: Northern Lights");
    EXPECT_EQ(dlg->getLabel_TeamName_away()->get_string(), "Away: Harbour Club");
    // The title joins the fixed text and the table name with a dash. The two leading spaces belong
    // to the label.
    EXPECT_EQ(entries("Label", "  Line-up-Round 2 Open room").size(), 1u);
    // The compass: North above South, West left of East.
    EXPECT_GT(dlg->getBtn_PlayerName_n1()->get_position().y,
              dlg->getBtn_PlayerName_s()->get_position().y);
    EXPECT_LT(dlg->getBtn_PlayerName_w()->get_position().x,
              dlg->getBtn_PlayerName_e()->get_position().x);

    ASSERT_TRUE(tap(dlg->getBtn_PlayerName_n1()));
    PlayerName_scrollView* list = dlg->getPlayerName_scrollView();
    ASSERT_TRUE(list->is_visible());
    // The eight names of the team plus the one added above.
    EXPECT_EQ(list->names().m_vecString.size(), 9u);
    EXPECT_EQ(list->names().m_vecString[0], "Alice Chen");
    shot("line-up-names-en");
    ASSERT_TRUE(tap(find_node("Button", "Li: the elder")));
    EXPECT_FALSE(list->is_visible());
    EXPECT_EQ(dlg->getBtn_PlayerName_n1()->get_title_text(), "N:Li: the elder");
    // Seat index 0 is North. The name comes back without the "N:" in front.
    EXPECT_EQ(dlg->getPlayerName_fromBtn(0), "Li: the elder");

    // West offers the away team, South the home team.
    ASSERT_TRUE(tap(dlg->getBtn_PlayerName_w()));
    // The same list object serves all four seats and is refilled at each tap. Its first name tells
    // which team it holds now.
    EXPECT_EQ(list->names().m_vecString[0], "Gina Rossi");
    ASSERT_TRUE(tap(find_node("Button", "Jun Sato")));
    ASSERT_TRUE(tap(dlg->getBtn_PlayerName_s()));
    EXPECT_EQ(list->names().m_vecString[0], "Alice Chen");
    // Touching beside the list leaves it open.
    ASSERT_TRUE(tap(engine::Point(20, 300)));
    EXPECT_TRUE(list->is_visible());
    // Bo Li already sits South, so this pick changes no name; it closes the list that the tap
    // beside it left open.
    ASSERT_TRUE(tap(find_node("Button", "Bo Li")));
    shot("line-up-en");

    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kLineUpFilled));
    const Json::Value m = sent(msg::kLineUpFilled)[0];
    // All four seats are sent, not just the changed ones: North and West were picked here, East
    // still has the name from the form, and South was picked again with the same name.
    EXPECT_EQ(m[k(key::kNorthName)].asString(), "Li: the elder");
    EXPECT_EQ(m[k(key::kEastName)].asString(), "Gina Rossi");
    EXPECT_EQ(m[k(key::kSouthName)].asString(), "Bo Li");
    EXPECT_EQ(m[k(key::kWestName)].asString(), "Jun Sato");
    EXPECT_EQ(find_node("Dlg_Fill_Line_Up"), nullptr);
}

// The table of cases fixes the row height: the list is divided by the number of names given, but
// by no less than six. Repeats count for the height although they are not shown: ten names with
// "A9" and "a9" give nine buttons, each a tenth of the list.
TEST_F(Viewers, NameListRowsShareTheListAndRepeatsInOtherCaseShowOnce) {
    start();
    struct Case {
        std::vector<std::string> names;
        std::size_t shown;
        int fraction;  // each row is 1 / fraction of the list
    };
    const Case cases[] = {
        {{"Ann", "Ben", "Cy"}, 3, 6},
        {{"Alice Chen", "alice chen", "ALICE CHEN", "Bo"}, 2, 6},
        {{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10"}, 10, 10},
        {{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "a9"}, 9, 10},
    };
    for (const Case& c : cases) {
        Set_Line_up_toPad form;
        for (const auto& n : c.names) form.m_arrPlayers_home.AddOne(n, false);
        // Opens the dialog straight from local data, so no request or peer answer is involved.
        scene()->open_line_up(form);
        auto* dlg = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
        ASSERT_NE(dlg, nullptr);
        // Both team names empty: both labels empty.
        EXPECT_EQ(dlg->getLabel_TeamName_home()->get_string(), "");
        // Without a table name the title ends after "Line-up", with no dash left hanging.
        EXPECT_EQ(entries("Label", "  Line-up").size(), 1u);
        ASSERT_TRUE(tap(dlg->getBtn_PlayerName_s()));
        PlayerName_scrollView* list = dlg->getPlayerName_scrollView();
        const auto& buttons = list->get_children();
        ASSERT_EQ(buttons.size(), c.shown);
        const float h = list->get_content_size().height;
        // Starts at the top edge and drops to the lower edge of the lowest button. A position is
        // the centre of a button, so half its height is taken off.
        float lowest = h;
        for (engine::Node* b : buttons) {
            EXPECT_NEAR(b->get_content_size().height, h / c.fraction, 0.01f);
            lowest = std::min(lowest, b->get_position().y - b->get_content_size().height / 2);
        }
        // Three names fill the top half only.
        if (c.shown == 3) {
            // Three rows of a sixth each: in a list 600 high the centres are at 550, 450 and 350,
            // and the lowest edge is at 300.
            EXPECT_NEAR(lowest, h / 2, 0.01f);
        }
        // Closes the dialog so that the next case starts without one on the screen.
        ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    }
    // A list far longer than a team is cut.
    Set_Line_up_toPad form;
    // All 900 names differ, so dropping repeats cannot shorten the list; only the limit can.
    for (int i = 0; i < 900; ++i) form.m_arrPlayers_away.AddOne("P" + std::to_string(i), false);
    form.strTeamName_home = "Home";
    scene()->open_line_up(form);
    auto* dlg = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
    // With just one team named, the other label keeps its prefix. It is blank only when both names
    // are empty, as in the cases above.
    EXPECT_EQ(dlg->getLabel_TeamName_away()->get_string(), "Away: ");
    ASSERT_TRUE(tap(dlg->getBtn_PlayerName_e()));
    EXPECT_EQ(dlg->getPlayerName_scrollView()->get_children().size(),
              static_cast<std::size_t>(PlayerName_scrollView::kMaxNames));
    // OK with nothing changed sends what the server sent; empty seats stay out.
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kLineUpFilled));
    const Json::Value m = sent(msg::kLineUpFilled)[0];
    // Inside this loop k is the text of a key and hides the helper k() that the other checks use
    // to turn a key into text.
    for (const char* k : {"110", "111", "112", "113"}) EXPECT_FALSE(m.isMember(k)) << k;
}

// --- history --------------------------------------------------------------

TEST_F(Viewers, TheHistoryShowsScoresInTheirColumnsAndColoursRowsByBoard) {
    start();
    BoardHistoryList_toPad h;
    // Boards 3 and 5 are left out so that row position and board number disagree: board 4 is the
    // third data row. The scores include zero and -1, the values on either side of the sign
    // change. The first pair is spelled out to fix the type of the list; the others convert to it.
    for (auto [board, score] : {std::pair{1, 120}, {2, -620}, {4, 0}, {6, 50}, {7, -1}}) {
        BoardHistoryList_toPad::BoardHistory_one row;
        row.iBoardNum = board;
        row.strDeclarer_Contract_Result = "N 2♠ =";
        row.iBaseScore = score;
        h.m_vecHistory.push_back(row);
    }
    scene()->open_history("Table 1", h);
    auto* dlg = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(entries("Label", "  Please check... Table 1").size(), 1u);
    EXPECT_EQ(dlg->GetButton_sure()->get_title_text(), "Check completed");
    auto rows = rows_of<History_Row_layout>(dlg->GetMPIMPsearch_ScrollView());
    // Five boards and the heading.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0]->getLabel_BoardNum()->get_string(), "No.");
    EXPECT_EQ(rows[0]->getLabel_Contract()->get_string(), "Conv.");
    EXPECT_EQ(rows[0]->getLabel_BaseScore_ns()->get_string(), "NS");
    EXPECT_EQ(rows[0]->getLabel_BaseScore_ew()->get_string(), "EW");
    struct Want {
        const char* ns;
        const char* ew;
    };
    // One entry for each board above, in the same order. A score of zero leaves both columns
    // blank, and -1 shows as "1" under EW.
    const Want want[] = {{"120", ""}, {"", "620"}, {"", ""}, {"50", ""}, {"", "1"}};
    for (int i = 0; i < 5; ++i) {
        // Row 0 is the heading, so board entry i is found in row i + 1.
        EXPECT_EQ(rows[i + 1]->getLabel_BaseScore_ns()->get_string(), want[i].ns) << i;
        EXPECT_EQ(rows[i + 1]->getLabel_BaseScore_ew()->get_string(), want[i].ew) << i;
        // The NS column lies left of the EW column.
        EXPECT_LT(rows[i + 1]->getLabel_BaseScore_ns()->get_position().x,
                  rows[i + 1]->getLabel_BaseScore_ew()->get_position().x);
    }
    auto colour = [](History_Row_layout* r) { return r->get_background_color(); };
    EXPECT_EQ(colour(rows[0]), History_Row_layout::getColor_ListTitleBack());
    EXPECT_EQ(colour(rows[1]), History_Row_layout::getColor_OddLineBack());
    // These rows hold boards 2, 4 and 6. All three have the even colour although they are
    // neighbours, so the colour follows the board number and not the place in the list.
    for (int even : {2, 3, 4})
        EXPECT_EQ(colour(rows[even]), History_Row_layout::getColor_EvenLineBack());
    EXPECT_EQ(colour(rows[5]), History_Row_layout::getColor_OddLineBack());

    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kHistoryCheck));
    const Json::Value m = sent(msg::kHistoryCheck)[0];
    // An exact count, so a field added to this message fails here. The boards and scores are not
    // sent back.
    EXPECT_EQ(m.getMemberNames().size(), 5u);  // the base fields only
    EXPECT_EQ(find_node("Dlg_HistoryDetailList"), nullptr);
}

// OK may confirm only what the players could read. The test goes through an empty history, one
// replaced by a newer one and cancelled, and one too long for the list, and ends by checking that
// none of this sent a confirmation.
TEST_F(Viewers, OnlyTheHistoryOnScreenCanBeConfirmed) {
    start();
    // An empty history: the heading only, the content as high as the view.
    scene()->open_history("", BoardHistoryList_toPad());
    auto* first = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    ASSERT_NE(first, nullptr);
    MPIMPsearch_ScrollView* view = first->GetMPIMPsearch_ScrollView();
    EXPECT_EQ(view->get_children().size(), 1u);
    // With little content the scrolled area does not shrink below the view.
    EXPECT_EQ(view->get_inner_container_size().height, view->get_content_size().height);
    // A newer answer replaces it; cancel sends nothing.
    scene()->open_history("Table 1", sixteen_boards());
    EXPECT_EQ(entries("Dlg_HistoryDetailList").size(), 1u);
    auto* second = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    ASSERT_NE(second, first);
    ASSERT_TRUE(tap(second->GetButton_cancel()));
    EXPECT_EQ(find_node("Dlg_HistoryDetailList"), nullptr);

    // More rows than the list shows: the players have not seen them all.
    BoardHistoryList_toPad huge;
    // The rows keep their default values, since only their number matters: 50 more than the list
    // will build.
    huge.m_vecHistory.resize(MPIMPsearch_ScrollView::kMaxRows + 50);
    scene()->open_history("Table 1", huge);
    auto* long_one = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    // The limit counts data rows; the heading comes on top of it.
    EXPECT_EQ(long_one->GetMPIMPsearch_ScrollView()->get_children().size(),
              static_cast<std::size_t>(MPIMPsearch_ScrollView::kMaxRows + 1));
    EXPECT_FALSE(long_one->shows_whole_history());
    // OK on a cut list shows a note instead of sending, and the viewer stays open behind it.
    ASSERT_TRUE(tap(long_one->GetButton_sure()));
    EXPECT_EQ(entries("Label", "The history is too long to check here; please call the TD.").size(),
              1u);
    close_notes();
    EXPECT_EQ(find_node("Dlg_HistoryDetailList"), long_one);
    // Leaves time for a message that would be sent late. The check after it covers the whole test,
    // the earlier cancel included.
    run_for(50);
    EXPECT_TRUE(sent(msg::kHistoryCheck).empty());
}

// --- movement sheet ---------------------------------------------------------

TEST_F(Viewers, TheMovementSheetTakesItsHeadingsFromTheAnswerAndMarksTheOwnTable) {
    Json::Value answer = answer_message(msg::kMovementSheet);
    // Three fields split at the semicolons: home side, table number, away side. Single letters
    // show that the headings come from the answer and are not built in.
    answer[k(key::kMovementTitles)] = "X;Y;Z";
    answer[k(key::kRoundCount)] = 7;
    answer[k(key::kRound)] = 2;
    // The own table is a number here, while the rows carry it as text, "3".
    answer[k(key::kTableNum)] = 3;
    Movement_Sheet_recorder_toPad sheet = eight_tables();
    Json::Value rows_json;
    sheet.Data_x_Json(&rows_json, true);
    answer[k(key::kRecord)] = rows_json;
    start();
    peer().answer(msg::kMovementSheet, answer);
    open_menu_command("Movement (table)");
    ASSERT_TRUE(wait_sent(msg::kMovementSheet));
    // The first request names no round; the answer says which one is current.
    EXPECT_FALSE(sent(msg::kMovementSheet)[0].isMember(k(key::kRound)));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_MovementSheet") != nullptr; }));
    auto* dlg =
        static_cast<MovementSheet_group::Dlg_MovementSheet*>(find_node("Dlg_MovementSheet"));
    // The current round stands between dashes, the others are plain. The tag is the round plus
    // 121, so round 2 has 123.
    EXPECT_EQ(find_node("Button", "-2轮-")->get_tag(), 2 + 121);
    EXPECT_EQ(entries("Button", "1轮").size(), 1u);
    EXPECT_EQ(entries("Button", "7轮").size(), 1u);
    // There is nothing to confirm in this viewer, so it has no visible OK.
    EXPECT_FALSE(dlg->GetButton_sure()->is_visible());

    auto rows = rows_of<MovementSheet_group::MovementSheet_Row_layout>(
        dlg->getRound_MovementSheet_ScrollView());
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0]->getLabel_VS0()->get_string(), "X");
    EXPECT_EQ(rows[0]->getLabel_TableNum()->get_string(), "Y");
    EXPECT_EQ(rows[0]->getLabel_VS1()->get_string(), "Z");
    EXPECT_LT(rows[0]->getLabel_VS0()->get_position().x,
              rows[0]->getLabel_TableNum()->get_position().x);
    EXPECT_LT(rows[0]->getLabel_TableNum()->get_position().x,
              rows[0]->getLabel_VS1()->get_position().x);
    const engine::Color4B own = MovementSheet_group::MovementSheet_Row_layout::getColor_OwnTable();
    // With the heading in row 0, row i is table i. Comparing with is_own checks both sides: table
    // 3 has the colour, and the other seven do not.
    for (int i = 1; i <= 8; ++i) {
        const bool is_own = i == 3;
        EXPECT_EQ(rows[i]->getLabel_VS0()->get_text_color() == own, is_own) << i;
        EXPECT_EQ(rows[i]->getLabel_VS1()->get_text_color() == own, is_own) << i;
    }

    // A round tap asks for that round and the viewer goes at once. The
    // answer may already have opened the next viewer by the time the tap
    // returns, so the old one is held to see that it left the tree.
    const engine::Ref<engine::Node> old_viewer(find_node("Dlg_MovementSheet"));
    ASSERT_TRUE(tap(find_node("Button", "5轮")));
    EXPECT_EQ(old_viewer->get_parent(), nullptr);
    // The second message of this kind; the first one opened the viewer.
    ASSERT_TRUE(wait_sent(msg::kMovementSheet, 2));
    EXPECT_EQ(sent(msg::kMovementSheet)[1][k(key::kRound)].asInt(), 5);
    ASSERT_TRUE(run_until([&] {
        // The held reference keeps the old node alive, so its address cannot be given to the new
        // viewer and comparing pointers is enough to tell them apart.
        engine::Node* now = find_node("Dlg_MovementSheet");
        return now != nullptr && now != old_viewer.get();
    }));
}

// Feeds the viewer values out of range and checks three things: the lists keep to their limits,
// nothing is marked that should not be, and short headings leave blanks.
TEST_F(Viewers, AMovementSheetFromAFaultyAnswerStaysBounded) {
    start();
    Movement_Sheet_recorder_toPad sheet;
    // The own table below is 0. A plain conversion such as atoi turns "", "0", "T1" and "x2" into
    // 0 as well, and none of those rows may be marked as the own table.
    for (const char* t : {"", "0", "T1", "1", "x2"}) {
        Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad row;
        row.strHomeTeam_Pair0_Indi0 = "A";
        row.strAwayTeam_Pair1_Indi1 = "B";
        row.strTableNum = t;
        sheet.m_vecTable.push_back(row);
    }
    // Without an own table nothing is marked; the largest round count
    // builds a bounded list; a current round outside the count marks none.
    scene()->open_movement_sheet(INT_MAX, INT_MAX, "", 0, sheet);
    auto* dlg =
        static_cast<MovementSheet_group::Dlg_MovementSheet*>(find_node("Dlg_MovementSheet"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->getRoundNum_scrollView()->get_children().size(),
              static_cast<std::size_t>(MovementSheet_group::RoundNum_scrollView::kMaxRounds));
    // Dashes mark the current round, so no dash on any button means that no round is marked.
    for (const Json::Value& e : entries("Button"))
        EXPECT_EQ(e["text"].asString().find('-'), std::string::npos);
    const engine::Color4B own = MovementSheet_group::MovementSheet_Row_layout::getColor_OwnTable();
    auto rows = rows_of<MovementSheet_group::MovementSheet_Row_layout>(
        dlg->getRound_MovementSheet_ScrollView());
    ASSERT_EQ(rows.size(), 6u);
    // Covers the heading as well as the five tables.
    for (auto* r : rows) EXPECT_FALSE(r->getLabel_VS0()->get_text_color() == own);
    // Missing heading fields are empty.
    EXPECT_EQ(rows[0]->getLabel_TableNum()->get_string(), "");
    ASSERT_TRUE(tap(dlg->GetButton_cancel()));

    // No rounds and no tables: empty lists, the heading as high as the view.
    scene()->open_movement_sheet(-4, 0, "A;B", 2, Movement_Sheet_recorder_toPad());
    dlg = static_cast<MovementSheet_group::Dlg_MovementSheet*>(find_node("Dlg_MovementSheet"));
    // A negative round count gives no buttons, just as zero would.
    EXPECT_TRUE(dlg->getRoundNum_scrollView()->get_children().empty());
    auto* tables = dlg->getRound_MovementSheet_ScrollView();
    EXPECT_EQ(tables->get_children().size(), 1u);
    EXPECT_EQ(tables->get_inner_container_size().height, tables->get_content_size().height);
    // A huge sheet is cut.
    Movement_Sheet_recorder_toPad many;
    // Default rows, far more than the list will build. The empty sheet is still open at this
    // point, so the new viewer has to take its place for the count below to hold.
    many.m_vecTable.resize(5000);
    scene()->open_movement_sheet(3, 1, "", 1, many);
    EXPECT_EQ(
        rows_of<MovementSheet_group::MovementSheet_Row_layout>(
            static_cast<MovementSheet_group::Dlg_MovementSheet*>(find_node("Dlg_MovementSheet"))
                ->getRound_MovementSheet_ScrollView())
            .size(),
        static_cast<std::size_t>(MovementSheet_group::Round_MovementSheet_ScrollView::kMaxTables +
                                 1));
}

// --- every dialog in both languages, with realistic content ---------------

class DialogShots : public Viewers {
protected:
    // Opens the dialogs one after another and closes each before the next, so a picture shows one
    // dialog. lang chooses the content and the picture names, while the language of the interface
    // comes from language(), so the two must agree. The last dialog is left open for the caller to
    // check.
    void shoot_all(const std::string& lang) {
        start();
        scene()->open_history("Open room", sixteen_boards());
        shot("history-" + lang);
        ASSERT_TRUE(tap(static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"))
                            ->GetButton_cancel()));

        // Seven rounds with round 2 current and table 3 as the own table, so both marks appear in
        // the picture.
        scene()->open_movement_sheet(
            7, 2, lang == "en" ? "Home (NS);Table;Away (EW)" : "主队(南北);桌;客队(东西)", 3,
            eight_tables());
        shot("movement-" + lang);
        ASSERT_TRUE(
            tap(static_cast<MovementSheet_group::Dlg_MovementSheet*>(find_node("Dlg_MovementSheet"))
                    ->GetButton_cancel()));

        scene()->open_line_up(two_teams(lang == "cn"));
        auto* lineup = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
        shot("line-up-" + lang);
        ASSERT_TRUE(tap(lineup->getBtn_PlayerName_e()));
        shot("line-up-names-" + lang);
        ASSERT_TRUE(tap(lineup->GetButton_cancel()));

        std::string forty;
        const char* calls[] = {"1♣", "P", "1♥", "P", "1♠", "P", "2♦", "P", "2♠",  "X",
                               "XX", "P", "3♣", "P", "3♦", "P", "3♥", "P", "3NT", "P"};
        // Twenty calls used twice, to get a list long enough to fill the viewer.
        for (int i = 0; i < 40; ++i) {
            // Each entry is a call, sometimes a "!", a space and a time, with a semicolon before
            // all but the first. For i = 3 the English text is "P! 23s", from 2 + 21 % 31. Times
            // run from 2 to 32, and the mark falls on every seventh entry.
            forty += (i ? ";" : "") + std::string(calls[i % 20]) + (i % 7 == 3 ? "!" : "") + " " +
                     std::to_string(2 + (i * 7) % 31) + (lang == "en" ? "s" : "秒");
        }
        // The viewer is open, as the menu opens it, when its answer comes.
        scene()->getDlg_BidList()->Import_ShowDlg_BidList("", 6, true);
        // The board number is the same 6 that the viewer was opened with.
        scene()->show_bid_list_times(forty, 6);
        // Filled in so that the picture shows the password field in use.
        scene()->getDlg_BidList()->getEditBox_Password()->set_text("td-demo");
        shot("bid-list-" + lang);
        scene()->Hide_PopWnd_all(false);

        BoardNumList_toPad list;
        for (int b = 1; b <= 8; ++b) list.m_vecBoardNum.emplace_back(b, true);
        // One dialog class serves two commands: false here gives the clear-input form, true
        // further down the cancel-timeout form.
        scene()->open_clear_input(list, false);
        shot("clear-input-" + lang);
        ASSERT_TRUE(
            tap(static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"))->GetButton_cancel()));
        scene()->open_clear_input(list, true);
        shot("cancel-timeout-" + lang);
        ASSERT_TRUE(
            tap(static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"))->GetButton_cancel()));

        // Calls the menu handler by its command number, without opening the menu. This one brings
        // up the password dialog.
        scene()->OnClick_menuSetting(219);
        static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"))
            ->getEditBox_Password()
            ->set_text("td-demo");
        shot("recheck-" + lang);
        ASSERT_TRUE(
            tap(static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"))->GetButton_cancel()));
        // Left open on purpose: both tests look for its question after this method returns.
        scene()->OnClick_menuSetting(213);
        shot("call-td-" + lang);
    }
};

// Adds nothing to its base and keeps the default language. It exists so that the two tests called
// EveryDialog belong to different suites.
class DialogShotsEnglish : public DialogShots {};
class DialogShotsChinese : public DialogShots {
protected:
    // 0 selects Chinese; the other fixtures here keep the inherited value and expect English
    // texts.
    int language() const override { return 0; }
};

TEST_F(DialogShotsEnglish, EveryDialog) {
    shoot_all("en");
    // A failed ASSERT inside shoot_all leaves only that method, so this line still runs. It finds
    // the label only if the sequence got as far as its last dialog.
    EXPECT_EQ(entries("Label", "Call the TD to this table?").size(), 1u);
}

TEST_F(DialogShotsChinese, EveryDialog) {
    shoot_all("cn");
    // The same last dialog, which shows that the override of language() reached the interface and
    // not just the content passed in.
    EXPECT_EQ(entries("Label", "请裁判到本桌来?").size(), 1u);
}

}  // namespace
}  // namespace test_support
