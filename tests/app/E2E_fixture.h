#pragma once
// What the end-to-end tests share: the terminal in the test process against
// the built scoring server with the demo event on the test's own loopback
// address, and the steps a table takes again and again (a refresh, a board
// button, a menu command, a call on the tray), each checked on the screen
// and in the server's database.
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RealServerTest.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneDump.h"
#include "net/JsonFunc_std.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "support/WireValues.h"
#include "ui/Button_bb.h"

namespace test_support {

class E2ETest : public RealServerTest<TerminalTest> {
protected:
    bool use_scripted_peer() const override { return false; }

    // Shown on screen: the node and every parent visible.
    static bool shown(const engine::Node* node) {
        for (const engine::Node* n = node; n != nullptr; n = n->get_parent())
            if (!n->is_visible()) return false;
        return node != nullptr;
    }

    // A number the server stored ("" reads as -1000).
    int stored(const std::string& sql) const { return server_->query_int(sql); }
    std::string stored_text(const std::string& sql) const { return server_->query_text(sql); }
    int calls_stored(int table, int board) const {
        return stored("SELECT count(*) FROM calls WHERE table_no=" + std::to_string(table) +
                      " AND board=" + std::to_string(board));
    }
    // A column of a board's stored result.
    int result_column(int table, int board, const std::string& column) const {
        return stored("SELECT " + column + " FROM results WHERE table_no=" + std::to_string(table) +
                      " AND board=" + std::to_string(board));
    }

    // Lets the answers arrive and the panels' moves end, and moves the
    // clock past the send guards.
    void settle() {
        run_until([&] { return scene()->pending_answers() == 0; });
        advance(3);
    }

    // Every text on a visible notes box, in the order drawn.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        collect_notes(engine::Director::instance().get_running_scene(), false, out);
        return out;
    }
    bool notes_contain(const std::string& piece) const {
        for (const std::string& t : notes())
            if (t.find(piece) != std::string::npos) return true;
        return false;
    }
    void close_notes() {
        while (engine::Node* box = find_node("MessageBox_20181012"))
            ASSERT_TRUE(tap(box->get_children().back()));
    }

    // The refresh button, past its guard, and the answer shown.
    void refresh() {
        advance(3);
        ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
        ASSERT_TRUE(run_until([&] {
            return !scene()->board_buttons().empty() && scene()->pending_answers() == 0;
        })) << server_log();
    }

    Button_bb* board_button(int board) const {
        for (const auto& b : scene()->board_buttons())
            if (b->get_title_text() == std::to_string(board)) return b.get();
        return nullptr;
    }
    std::vector<int> board_numbers() const {
        std::vector<int> out;
        for (const auto& b : scene()->board_buttons())
            out.push_back(std::stoi(b->get_title_text()));
        return out;
    }

    void open_menu_command(const std::string& text) {
        ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
        engine::Node* item = find_node("Button", text);
        ASSERT_NE(item, nullptr) << text;
        ASSERT_TRUE(tap(item));
    }

    Input_Tray2024_Ctrl* tray() { return scene()->getInput_Tray2024_Ctrl(); }
    Input_Tray_BidBox_BigWord* bid_box() { return tray()->getInput_Tray_BidBox_BigWord(); }
    Dlg_EW_Sure* result_check() { return static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure")); }

    // Taps a board's button and waits for the tray that the server opens.
    void open_tray_board(int board) {
        ASSERT_TRUE(tap(board_button(board))) << board;
        ASSERT_TRUE(run_until([&] {
            return scene()->is_tray_visible() && tray()->get_iBoardNum() == board &&
                   scene()->pending_answers() == 0;
        })) << server_log();
        settle();
    }

    // Picks `code` in the open bid box.
    void pick(int code) {
        if (code >= kPass) {
            ASSERT_TRUE(tap(bid_box()->getCheckBox_Level(code - kPass + 8)));
            return;
        }
        const int level = (code - 27) / 5;
        if (!bid_box()->getCheckBox_Level(level)->is_visible()) {
            ASSERT_TRUE(tap(bid_box()->getCheckBox_more()));
        }
        ASSERT_TRUE(tap(bid_box()->getCheckBox_Level(level)));
        ASSERT_TRUE(tap(bid_box()->getCheckBox_Suit((code - 27) % 5)));
    }

    // The player to call makes `code` on the tray; the server's echo puts
    // it on the tray.
    void bid(int code, bool alert = false) {
        const std::size_t calls = tray()->bid_list().m_vecBid.size();
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        ASSERT_TRUE(bid_box()->is_visible());
        pick(code);
        if (alert) {
            ASSERT_TRUE(tap(bid_box()->getCheckBox_Alert_()));
        }
        ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
        ASSERT_TRUE(run_until([&] { return tray()->bid_list().m_vecBid.size() == calls + 1; }))
            << server_log();
        settle();
    }

    // Enters the lead and the result on a tray whose bidding ended, confirms
    // in the result check and returns the score line the server sent.
    std::string lead_result_and_confirm(int suit, int rank, int result_box) {
        EXPECT_TRUE(tap(tray()->getCheckBox_Openning_suit(suit)));
        EXPECT_TRUE(tap(tray()->getCheckBox_Openning_Rank(rank)));
        advance(1);
        EXPECT_TRUE(tap(tray()->getCheckBox_Result_(result_box)));
        EXPECT_TRUE(tap(tray()->getBtn_Send_OK()));
        return confirm_and_score_line();
    }

    // OK in the result check; the server's answer carries the score line.
    std::string confirm_and_score_line() {
        Dlg_EW_Sure* check = result_check();
        EXPECT_NE(check, nullptr);
        if (check == nullptr) return std::string();
        EXPECT_TRUE(tap(check->GetButton_sure()));
        std::string line;
        run_until([&] {
            for (const std::string& t : notes())
                if (t.rfind("Board ", 0) == 0) line = t;
            return !line.empty() && scene()->pending_answers() == 0;
        });
        return line;
    }

private:
    static void collect_notes(const engine::Node* node, bool inside,
                              std::vector<std::string>& out) {
        if (!node->is_visible()) return;
        engine::NodeInfo info;
        node->describe(info);
        const bool box = inside || info.type == "MessageBox_20181012";
        if (box && info.type == "Label" && !info.text.empty()) out.push_back(info.text);
        for (const engine::Node* child : node->get_children()) collect_notes(child, box, out);
    }
};

}  // namespace test_support
