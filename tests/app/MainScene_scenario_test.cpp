// The main scene against a scripted peer: joining, the board list, the
// menu, the request cycle and its failures.
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>

#include "TerminalHarness.h"
#include "app/Dlg_Setting.h"
#include "app/HelloWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/WireValues.h"
#include "ui/Button_bb.h"

namespace test_support {
namespace {

// The tests drive the main scene by taps, typed text and direct calls, while a scripted peer
// records the requests and returns the answers loaded for them. The usual path is to start, load
// an answer, trigger a request, run the loop until its effect shows, then check widgets, settings
// file and recorded requests. Recorded requests add up within a test, so helpers count before they
// act. Time limits are tested by moving the clock with advance, while run_for gives real time for
// something that must not happen.
class MainScene : public TerminalTest {
protected:
    // Taps refresh and waits for the board buttons of the answer.
    void refresh_with(const std::vector<std::pair<int, bool>>& boards) {
        // Loaded before the tap, so that the peer has its reply ready when the request arrives.
        peer().answer(msg::kBoardList, board_list_answer(boards));
        // Waiting for one request more than this keeps an earlier refresh in the same test from
        // passing for the new one.
        const std::size_t before = sent(msg::kBoardList).size();
        ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
        ASSERT_TRUE(wait_sent(msg::kBoardList, before + 1));
        // The scene makes no more than kMaxBoardButtons buttons, so for a longer list the wait is
        // for that cap; waiting for the full number would never end well.
        ASSERT_TRUE(run_until([&] {
            return scene()->board_buttons().size() ==
                   std::min<std::size_t>(boards.size(), HelloWorld::kMaxBoardButtons);
        }));
        run_until([&] { return scene()->pending_answers() == 0; });
    }

    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the test
    // goes on after a menu that did not open.
    void open_menu() {
        ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
        ASSERT_NE(find_node("DropMenu"), nullptr);
    }

    // The dump lists the buttons of the whole screen. Tags 201 to 299 pick out the menu's rows,
    // and the texts keep the order of the dump, which the menu test compares.
    std::vector<std::string> menu_texts() {
        std::vector<std::string> texts;
        for (const Json::Value& e : entries("Button")) {
            const int tag = e["tag"].asInt();
            if (tag >= 201 && tag <= 299) texts.push_back(e["text"].asString());
        }
        return texts;
    }

    int notes_boxes() { return static_cast<int>(entries("MessageBox_20181012").size()); }
};

TEST_F(MainScene, JoinsThroughTheSettingsDialogAndSavesWhatTheServerAccepted) {
    start();
    // The answer carries the code and the number itself. The test after next shows that an answer
    // lacking either one changes no setting.
    Json::Value accepted = answer_message(msg::kRecorderSetting);
    accepted[JsonFunc_std::key_text(key::kJoinCode)] = "DEMO2026";
    accepted[JsonFunc_std::key_text(key::kRecorderNum)] = 7;
    accepted["pub_Notes"] = "Table 7 joined";
    peer().answer(msg::kRecorderSetting, accepted);

    open_menu();
    ASSERT_TRUE(tap(find_node("Button", "Settings")));
    auto* dlg = static_cast<Dlg_Setting*>(find_node("Dlg_Setting"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->getEditBox_ServerIP()->get_text(), peer_address());
    EXPECT_EQ(dlg->getEditBox_Password_Jion()->get_text(), "");
    EXPECT_EQ(dlg->getEditBox_RecorderNum()->get_text(), "1");
    shot("settings-dialog");

    // Blanks around the address are not part of it.
    dlg->getEditBox_ServerIP()->set_text("  " + peer_address() + " ");
    ASSERT_TRUE(tap(dlg->getEditBox_Password_Jion()));
    ASSERT_TRUE(type("DEMO2026"));
    // Leading zeros are allowed: the request must carry the number 7, not the text.
    dlg->getEditBox_RecorderNum()->set_text("007");
    // What the dump shows of the join code is its mask.
    EXPECT_EQ(entries("EditBox", "DEMO2026").size(), 0u);
    ASSERT_TRUE(tap(dlg->GetButton_sure()));

    ASSERT_TRUE(wait_sent(msg::kRecorderSetting));
    const Json::Value join = sent(msg::kRecorderSetting)[0];
    EXPECT_EQ(join[k(key::kJoinCode)].asString(), "DEMO2026");
    EXPECT_EQ(join[k(key::kRecorderNum)].asInt(), 7);
    EXPECT_EQ(join[k(key::kVersion)].asString(), "7.20.28");
    // The box is opened by the answer, so once it is there the file and the caption below can be
    // read without another wait.
    ASSERT_TRUE(run_until([&] { return notes_boxes() == 1; }));
    EXPECT_EQ(entries("Label", "Table 7 joined").size(), 1u);
    EXPECT_EQ(find_node("Dlg_Setting"), nullptr);

    const Json::Value file = settings_file();
    EXPECT_EQ(file[k(settings::kServerAddress)].asString(), peer_address());
    EXPECT_EQ(file[k(settings::kJoinCode)].asString(), "DEMO2026");
    EXPECT_EQ(file[k(settings::kRecorderNum)].asInt(), 7);
    // The refresh button's caption ends in the recorder number, so it has to follow the join at
    // once.
    EXPECT_EQ(scene()->getButton_Refresh_()->get_title_text(), "Main 7");
}

TEST_F(MainScene, TheSettingsDialogRefusesWhatCannotBeAJoinAndKeepsTheEntries) {
    start();
    struct Case {
        std::string address;
        const char* code;
        const char* number;
        const char* refusal;
    };
    // Each row breaks one rule and is otherwise acceptable, so the refusal can only come from that
    // rule. 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass as a valid recorder
    // number.
    const Case cases[] = {
        {"1.2.3", "X", "1", "Please enter a valid IP"},
        {"127.0.0", "X", "1", "Please enter a valid IP"},
        {"host.example", "X", "1", "Please enter a valid IP"},
        {peer_address(), "", "1", "Please enter a jion code"},
        {peer_address(), "X", "abc", "The recorder number cannot be 0"},
        {peer_address(), "X", "-3", "The recorder number cannot be 0"},
        {peer_address(), "X", "4294967297", "The recorder number cannot be 0"},
    };
    for (const Case& c : cases) {
        Dlg_Setting* dlg = scene()->getDlg_Setting();
        // The import comes before the texts are set, since it fills the fields itself.
        dlg->ImportData_and_Visible_settingDlg(c.address, 1, 1);
        dlg->getEditBox_Password_Jion()->set_text(c.code);
        dlg->getEditBox_RecorderNum()->set_text(c.number);
        ASSERT_TRUE(tap(dlg->GetButton_sure())) << c.address;
        // Exactly one label, so the refusal must appear and none from an earlier row may linger.
        EXPECT_EQ(entries("Label", c.refusal).size(), 1u) << c.address << " " << c.number;
        EXPECT_TRUE(dlg->is_visible());
        EXPECT_EQ(dlg->getEditBox_RecorderNum()->get_text(), c.number);
        // Close the notes box, then the dialog.
        ASSERT_TRUE(tap(find_node("MessageBox_20181012")->get_children().back()));
        // This works only after the notes box is closed, because the box takes the touches meant
        // for the dialog beneath it.
        ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    }
    // Checked once after the loop: none of the seven rows may have let a join out.
    EXPECT_TRUE(sent(msg::kRecorderSetting).empty());
}

TEST_F(MainScene, AJoinThatCannotConnectIsToldAndTheDialogKeepsItsEntries) {
    start();
    Dlg_Setting* dlg = scene()->getDlg_Setting();
    // Nothing listens there.
    dlg->ImportData_and_Visible_settingDlg(loopback_address(), 3, 1);
    dlg->getEditBox_Password_Jion()->set_text("DEMO2026");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    // Checked without a wait, so the failure has to be on screen by the time the tap returns.
    EXPECT_EQ(entries("Label", "Not connect to Scoring server.").size(), 1u);
    // The pointers are compared, so it must be the same dialog still standing, not a new one
    // opened in its place.
    ASSERT_EQ(find_node("Dlg_Setting"), dlg);
    EXPECT_EQ(dlg->getEditBox_Password_Jion()->get_text(), "DEMO2026");
    EXPECT_EQ(dlg->getEditBox_RecorderNum()->get_text(), "3");
    // The message box lies above the dialog and is the only thing that
    // answers a touch until it is closed.
    const Json::Value d = dump();
    // Starting at -1 makes the comparison fail if the dump has no message box at all.
    int box_z = -1, dlg_z = -1;
    for (const Json::Value& e : d) {
        if (e["type"] == "MessageBox_20181012") box_z = e["z"].asInt();
        if (e["type"] == "Dlg_Setting") dlg_z = e["z"].asInt();
    }
    EXPECT_GT(box_z, dlg_z);
    shot("message-box-over-dialog");
    // The tap itself succeeds, but it lands on the message box. The next line holds the real
    // check: the dialog has not been cancelled.
    ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    EXPECT_EQ(find_node("Dlg_Setting"), dlg);
}

TEST_F(MainScene, AnAcceptanceWithoutJoinCodeOrRecorderLeavesTheSettingsAlone) {
    start();
    // Pass 0 sends a recorder number without a join code, pass 1 a join code without a number.
    // After both, the settings must still hold DEMO2026 and 1, so half an acceptance is never
    // taken over in part.
    for (int missing = 0; missing < 2; ++missing) {
        Json::Value a = answer_message(msg::kRecorderSetting);
        if (missing == 0) a[k(key::kRecorderNum)] = 9;
        if (missing == 1) a[k(key::kJoinCode)] = "OTHER";
        peer().answer(msg::kRecorderSetting, a);
        ASSERT_TRUE(scene()->SendMsg_RecorderSetting(peer_address(), "NEW", 9));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_EQ(scene()->setting().get_strPassword_jion(), "DEMO2026");
        EXPECT_EQ(scene()->setting().get_iRecorderNum(), 1);
        EXPECT_EQ(settings_file()[k(settings::kJoinCode)].asString(), "DEMO2026");
    }
    // An empty note still opens the box, empty.
    EXPECT_EQ(notes_boxes(), 2);
}

TEST_F(MainScene, RefreshShowsTheBoardsInThreeOrFourColumnsAndGreysBoardsThatCannotBeEntered) {
    start();
    struct Case {
        int boards;
        int columns;
    };
    // 12 and 13 lie on either side of the change: 12 boards still stand in three columns, 13 take
    // a fourth.
    for (const Case c : {Case{8, 3}, Case{12, 3}, Case{13, 4}, Case{36, 4}}) {
        std::vector<std::pair<int, bool>> boards;
        // Board 2 is the one that cannot be entered, in every case, which is why buttons[1] is
        // checked below.
        for (int i = 1; i <= c.boards; ++i) boards.emplace_back(i, i != 2);
        advance(3);  // past the refresh guard
        refresh_with(boards);
        const auto& buttons = scene()->board_buttons();
        // Buttons in one column share their x, so the number of different values is the number of
        // columns.
        std::set<float> xs;
        for (const auto& b : buttons) xs.insert(b->get_position().x);
        EXPECT_EQ(static_cast<int>(xs.size()), c.columns) << c.boards;
        EXPECT_EQ(buttons[0]->get_title_text(), "1");
        EXPECT_FALSE(buttons[1]->is_enabled());
        EXPECT_EQ(buttons[1]->get_title_color().r, 64);
        if (c.boards == 8) shot("main-8-boards-en");
        if (c.boards == 36) shot("main-36-boards");
    }
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 1u);
    EXPECT_EQ(entries("Label", "Harbour Club").size(), 1u);
    EXPECT_EQ(entries("Label", "Round 1").size(), 1u);
    for (const char* name : {"Alice Chen", "Bo Li", "Gina Rossi", "Hugo Martin"})
        EXPECT_EQ(entries("Label", name).size(), 1u) << name;

    // A disabled board does not ask for anything.
    ASSERT_TRUE(tap(scene()->board_buttons()[1].get()));
    // Board 2 is tapped first and board 3 after it. Once a request has come, a count of exactly
    // one, for board 3, shows that the tap on board 2 sent nothing.
    ASSERT_TRUE(tap(scene()->board_buttons()[2].get()));
    ASSERT_TRUE(wait_sent(msg::kBoardDetail));
    ASSERT_EQ(sent(msg::kBoardDetail).size(), 1u);
    EXPECT_EQ(sent(msg::kBoardDetail)[0][k(key::kBoardNum)].asInt(), 3);
}

TEST_F(MainScene, AHostileBoardListShowsWhatFitsAndNeverShrinksAButtonBelowOneUnit) {
    start();
    std::vector<std::pair<int, bool>> boards;
    // Counts down from 2147483647 to 2147473648, so the numbers stay positive and different, and
    // each title has ten digits.
    for (int i = 0; i < 10000; ++i) boards.emplace_back(INT_MAX - i, true);
    refresh_with(boards);
    ASSERT_EQ(scene()->board_buttons().size(),
              static_cast<std::size_t>(HelloWorld::kMaxBoardButtons));
    EXPECT_EQ(scene()->board_buttons()[0]->get_title_text(), "2147483647");
    // Many rows share a limited height; without a lower bound the height or the font size could
    // shrink towards zero.
    for (const auto& b : scene()->board_buttons()) {
        EXPECT_GE(b->get_content_size().height, 1.0f);
        EXPECT_GE(b->get_title_font_size(), 1.0f);
    }
}

TEST_F(MainScene, PressingRefreshAgainWithinTwoSecondsOnlyClearsTheNames) {
    start();
    // The clock stands still from here, so that a slow machine cannot let
    // two seconds pass between the two presses.
    advance(0);
    refresh_with({{1, true}, {2, true}});
    ASSERT_EQ(entries("Label", "Bo Li").size(), 1u);
    // No time has passed since the first press, so this one falls within the guard: the names go,
    // but no request does.
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    EXPECT_EQ(entries("Label", "Bo Li").size(), 0u);
    // A request that must not come cannot be waited for, so the loop gets 100 ms in which a wrong
    // one would show.
    run_for(100);
    EXPECT_EQ(sent(msg::kBoardList).size(), 1u);
    // The clock was standing still, so exactly two seconds have passed, and that is already enough
    // for the next press to count.
    advance(2);
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    EXPECT_TRUE(wait_sent(msg::kBoardList, 2));
}

TEST_F(MainScene, TheTableInformationGoesAMinuteAfterTheLastRefresh) {
    start();
    // The minute is counted from this refresh, not from the start of the terminal.
    refresh_with({{1, true}, {2, true}});
    advance(50);  // 50 s: the tick at 50 finds 50 s since the refresh
    advance(9);   // 59 s: no tick falls due
    EXPECT_EQ(scene()->board_buttons().size(), 2u);
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 1u);
    // 50 + 9 + 1 makes 60 s. The clearing hangs on a tick, so the full minute and a tick have to
    // coincide here.
    advance(1);  // the tick at 60 s
    EXPECT_TRUE(scene()->board_buttons().empty());
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 0u);
    // Clearing takes the boards and names away but leaves the version text on screen, once.
    EXPECT_EQ(entries("Label", "V 7.20.28").size(), 1u);
    EXPECT_EQ(entries("Label", "Bo Li").size(), 0u);
}

TEST_F(MainScene, TheMenuOffersTheMainScreenCommandsAndSwitchesTheLanguageAtOnce) {
    start();
    open_menu();
    shot("menu-open-en");
    // The order is part of the check. The small square before English marks the language as
    // switched on; after the switch below, the same row is found without it.
    EXPECT_EQ(menu_texts(), (std::vector<std::string>{
                                "Movement (table)", "Fill line-up", "Re check", "Call TD",
                                "Clear input", "Cancel timeout board", "▪English", "Settings"}));
    ASSERT_TRUE(tap(find_node("Button", "▪English")));
    EXPECT_EQ(find_node("DropMenu"), nullptr);
    // Chinese is not written: the file has no key 9.
    EXPECT_FALSE(settings_file().isMember(k(settings::kLanguage)));
    // The caption is already Chinese with no refresh or restart in between.
    EXPECT_EQ(scene()->getButton_Refresh_()->get_title_text(), "刷新 1");
    open_menu();
    EXPECT_EQ(menu_texts().size(), 8u);
    EXPECT_NE(find_node("Button", "English"), nullptr);
    // Going back to English does write the key, with the value 1, unlike the switch to Chinese.
    ASSERT_TRUE(tap(find_node("Button", "English")));
    EXPECT_EQ(settings_file()[k(settings::kLanguage)].asInt(), 1);
}

TEST_F(MainScene, ATouchOutsideTheMenuClosesItAndReachesNothingBelow) {
    start();
    open_menu();
    // The tap aims at the refresh button, which lies under the open menu's touch area. It may
    // close the menu, but must not also press the button.
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    EXPECT_EQ(find_node("DropMenu"), nullptr);
    // Leaves 50 ms for a request that got through to reach the peer, as an immediate check would
    // prove little.
    run_for(50);
    EXPECT_TRUE(sent(msg::kBoardList).empty());
}

TEST_F(MainScene, RequestsCarryTheBaseFieldsAndTheLanguageOnlyInEnglish) {
    start();
    // The two true arguments must turn up as the fields kForClearInput and kCancelTimeout, both 1.
    ASSERT_TRUE(scene()->Send_getBoardNumList(true, true));
    // Switched between the two requests, so the first carries language 1 and the second has no
    // language field at all.
    scene()->setting().set_iLanguageCode_(0);
    ASSERT_TRUE(scene()->SendMsg_MovementSheet(3));
    ASSERT_TRUE(peer().wait_for_requests(2));
    const auto r = peer().requests();
    EXPECT_EQ(r[0].message[k(key::kLanguage)].asInt(), 1);
    EXPECT_EQ(r[0].message[k(key::kForClearInput)].asInt(), 1);
    EXPECT_EQ(r[0].message[k(key::kCancelTimeout)].asInt(), 1);
    EXPECT_EQ(r[0].message[k(key::kRecorderNum)].asInt(), 1);
    EXPECT_EQ(r[0].message[k(key::kJoinCode)].asString(), "DEMO2026");
    EXPECT_FALSE(r[1].message.isMember(k(key::kLanguage)));
    EXPECT_EQ(r[1].message[k(key::kRound)].asInt(), 3);
    // Both went on the one connection that was still open.
    EXPECT_EQ(r[0].connection, r[1].connection);
}

TEST_F(MainScene, NotesFromTheServerAreShownAsText) {
    start();
    Json::Value notes = answer_message(msg::kNotes);
    // The text has markup and a format sign in it. It must reach the label character for
    // character: read as a format, the %s would look for an argument that is not there.
    notes["pub_Notes"] = "<b>Wrong</b> %s join code";
    // The peer picks its reply by the request's id, but the message carries the id of a note, and
    // that is what decides how the terminal treats it.
    peer().answer(msg::kBoardList, notes);
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    ASSERT_TRUE(run_until([&] { return notes_boxes() == 1; }));
    EXPECT_EQ(entries("Label", "<b>Wrong</b> %s join code").size(), 1u);
    // With its one request answered, the connection has to close by itself.
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
}

TEST_F(MainScene, AClearInputListLeavesTheBoardButtonsAlone) {
    start();
    refresh_with({{1, true}, {2, true}, {3, true}});
    // The list names only board 9, so if it were taken as a normal refresh there would be one
    // button instead of three.
    Json::Value clear = board_list_answer({{9, true}}, "Round 2", "A", "B");
    clear[k(key::kForClearInput)] = 1;
    peer().answer(msg::kBoardList, clear);
    ASSERT_TRUE(scene()->Send_getBoardNumList(true, false));
    // The title changes only with this answer, so its arrival shows that the list was handled
    // before the buttons are counted.
    ASSERT_TRUE(run_until([&] { return entries("Label", "Round 2").size() == 1; }));
    EXPECT_EQ(scene()->board_buttons().size(), 3u);
    EXPECT_EQ(entries("Label", "A").size(), 1u);
}

TEST_F(MainScene, ARefreshKeepsTheButtonsOfTheSameBoardsAndMakesThemAnewForAnyChange) {
    start();
    using Boards = std::vector<std::pair<int, bool>>;
    struct Case {
        const char* what;
        Boards boards;
        bool hand_records;
        bool held_down;  // board 1 pressed, not yet released, as the answer comes
        bool kept;
    };
    const Boards three = {{1, true}, {2, true}, {3, false}};
    const Boards changed = {{1, true}, {2, false}, {3, false}};
    const Boards two = {{1, true}, {2, false}};
    // The rows build on one another: each answer is compared with the buttons the row before it
    // left, so their order matters. The last row repeats the list of the one before, and only the
    // held button makes the difference.
    const Case cases[] = {
        {"the first list", three, false, false, false},
        {"the same boards", three, false, false, true},
        {"a board's state changed", changed, false, false, false},
        {"a board fewer", two, false, false, false},
        {"hand records announced", two, true, false, false},
        {"the same with hand records", two, true, false, true},
        {"a button held down", two, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value answer = board_list_answer(c.boards);
        if (c.hand_records) answer[k(key::kHandRecords)] = 1;
        peer().answer(msg::kBoardList, answer);
        // Held, so that no new button can take an old one's address.
        const std::vector<engine::Ref<Button_bb>> before = scene()->board_buttons();
        engine::Point held;
        if (c.held_down) {
            // The bounding box is in world coordinates, while the script counts from the visible
            // origin, so the origin is subtracted.
            const engine::Rect box = before.front()->get_world_bounding_box();
            const engine::Point origin = engine::Director::instance().get_visible_origin();
            held = engine::Point(box.mid_x() - origin.x, box.mid_y() - origin.y);
            std::ostringstream down;
            down << "down " << held.x << " " << held.y << "\n";
            // Only the press is sent, so the button is still held when the answer arrives; the
            // release follows after the checks.
            ASSERT_TRUE(script(down.str()));
            ASSERT_TRUE(before.front()->is_being_pressed());
        }
        ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        const auto& after = scene()->board_buttons();
        ASSERT_EQ(after.size(), c.boards.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            const auto& [board, open] = c.boards[i];
            // The index test keeps the comparison within the old list, which is empty for the
            // first row; a button with no predecessor counts as new.
            EXPECT_EQ(i < before.size() && after[i] == before[i], c.kept) << board;
            EXPECT_EQ(after[i]->get_title_text(), std::to_string(board));
            // A closed board is disabled as long as there are no hand records. With them it can be
            // pressed but is greyed: board 2 of the two boards goes from disabled to enabled and
            // grey once they are announced.
            EXPECT_EQ(after[i]->is_enabled(), open || c.hand_records) << board;
            EXPECT_EQ(after[i]->is_greyed(), !open && c.hand_records) << board;
        }
        if (c.held_down) {
            std::ostringstream up;
            up << "up " << held.x << " " << held.y << "\n";
            ASSERT_TRUE(script(up.str()));
        }
    }
}

TEST_F(MainScene, ARefusedConnectionShowsTheMessageBox) {
    start();
    scene()->setting().set_strServerIP(loopback_address());  // nothing listens there
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    // The refused connection is reported by the time the tap returns, so no wait is needed here.
    EXPECT_EQ(entries("Label", "Not connect to Scoring server.").size(), 1u);
    EXPECT_FALSE(scene()->socket().is_open());
}

TEST_F(MainScene, TwoAnswersInOneBurstAreBothDispatchedInOrder) {
    start();
    // Hold the first answer until the second request is in, then send both
    // in one write.
    std::string first;
    // The first request gets an empty reply, which sends nothing and leaves the connection
    // waiting. The second gets both packets, the board list in front of the note.
    peer().set_responder([&](const Json::Value& request) {
        if (request["pub_MsgID"].asInt() == msg::kBoardList) {
            first = ScriptedPeer::packet(board_list_answer({{1, true}, {2, true}}));
            return ScriptedPeer::Reply{};
        }
        Json::Value notes = answer_message(msg::kNotes);
        notes["pub_Notes"] = "second";
        return ScriptedPeer::Reply{first + ScriptedPeer::packet(notes), false};
    });
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    // The peer must have seen the first request before the second is sent, because the responder
    // packs the list only when that request comes in.
    ASSERT_TRUE(peer().wait_for_requests(1));
    ASSERT_TRUE(scene()->SendMsg_MovementSheet(0));
    // The note is last in the burst, so the board list must already have been dispatched when its
    // box appears, and the two buttons are checked without a wait.
    ASSERT_TRUE(run_until([&] { return notes_boxes() == 1; }));
    EXPECT_EQ(scene()->board_buttons().size(), 2u);
    EXPECT_EQ(peer().connections_accepted(), 1);
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
}

TEST_F(MainScene, AServerThatNeverAnswersIsGivenUpAndTheNextRequestGoesThrough) {
    start();
    // An empty reply keeps the connection open without a byte, so only the terminal's own time
    // limit can end the wait.
    peer().set_responder([](const Json::Value&) { return ScriptedPeer::Reply{}; });
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    ASSERT_TRUE(peer().wait_for_requests(1));
    // The terminal keeps answering touches meanwhile.
    open_menu();
    // Closes the menu again with a touch outside it, which also shows that touches are handled
    // while the answer is outstanding.
    ASSERT_TRUE(tap(engine::Point(5, 400)));
    // Moves the clock past the limit for an answer, so the test need not wait in real time.
    advance(11);
    EXPECT_FALSE(scene()->socket().is_open());
    // Without a responder the peer goes back to its loaded answers.
    peer().set_responder(nullptr);
    peer().answer(msg::kBoardList, board_list_answer({{5, true}}));
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 1; }));
    // The abandoned connection is not used again: the second request opened a new one.
    EXPECT_EQ(peer().connections_accepted(), 2);
}

TEST_F(MainScene, AnAnswerSlowerThanTheFramesHoldKeepsNothingWaitingAndIsShownWhenItComes) {
    start();
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    // Packed in advance, so the responder's thread only has to read it.
    const std::string answer = ScriptedPeer::packet(board_list_answer({{1, true}, {2, true}}));
    peer().set_responder([&](const Json::Value&) {
        std::unique_lock<std::mutex> lock(m);
        // The flag guards against waking too early, and the 20 s against waiting for good if the
        // test stops before the release.
        released.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        return ScriptedPeer::Reply{answer, false};
    });
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    // The loop goes on without the answer: once its hold is over the
    // connection is read by a thread of its own.
    ASSERT_TRUE(run_until([&] { return scene()->socket().receive_threads() == 1; }));
    EXPECT_TRUE(scene()->board_buttons().empty());
    // The request still counts as pending, so the handover to a thread has not been taken for an
    // answer or a failure.
    EXPECT_EQ(scene()->pending_answers(), 1);
    {
        // The flag is set under the same mutex the responder holds when it checks it, so the
        // wake-up cannot slip in between its check and its wait.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(run_until(
        [&] { return scene()->board_buttons().size() == 2 && !scene()->socket().is_open(); }));
}

TEST_F(MainScene, AnAnswerOnAConnectionClosedByTheBackgroundIsDropped) {
    start();
    peer().answer(msg::kBoardList, board_list_answer({{1, true}}));
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    // The peer must have the request before the connection is closed, or there would be no answer
    // to drop.
    ASSERT_TRUE(peer().wait_for_requests(1));
    scene()->on_enter_background();
    // Real time for the answer to arrive after the close; nothing visible is expected, so there is
    // no condition to wait for.
    run_for(200);
    EXPECT_TRUE(scene()->board_buttons().empty());
}

TEST_F(MainScene, ABoardAnswerForAnotherBoardOpensNothing) {
    start();
    // Board 3 is asked for. The answers name zero, a negative number and an ordinary other board,
    // so being a possible board number is not enough: it has to be the one requested.
    for (int wrong : {0, -4, 5}) {
        Json::Value a = answer_message(msg::kBoardDetail);
        Json::Value record(Json::objectValue);
        record[k(board::kBoardNum)] = wrong;
        a[k(key::kRecord)] = record;
        peer().answer(msg::kBoardDetail, a);
        scene()->OnBtn_BoardNum_newfunc(3);
        // No pending answer means that the wrong one has been received and dealt with, so the
        // hidden panel is not just a matter of timing.
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_FALSE(scene()->is_input_panel_visible()) << wrong;
    }
}

TEST_F(MainScene, LongNamesFromTheServerAreScaledToFitTheScreen) {
    start();
    peer().answer(msg::kBoardList,
                  board_list_answer({{1, true}}, "Round 1 - Table 1 (Open room, the long one)",
                                    "The Northern Lights Bridge and Chess Club", "Harbour"));
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 1; }));
    const float screen = engine::Director::instance().get_visible_size().width;
    for (engine::Label* label :
         {scene()->getLabel_Title_sub_(), scene()->getLabel_TeamName_home()}) {
        // The world box includes the label's scale, so it measures the drawn width. Half a unit at
        // either edge allows for rounding.
        const engine::Rect box = label->get_world_bounding_box();
        EXPECT_GE(box.min_x(), -0.5f) << label->get_string();
        EXPECT_LE(box.max_x(), screen + 0.5f) << label->get_string();
    }
    // A short one is drawn at its own size.
    EXPECT_FLOAT_EQ(scene()->getLabel_TeamName_away()->get_scale_x(), 1.0f);
    shot("long-names");
}

}  // namespace
}  // namespace test_support
