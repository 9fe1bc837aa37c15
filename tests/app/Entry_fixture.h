#pragma once
// What the entry panel scenarios share: opening a board through the real
// request (131) and answer, and the result check the panels open.
#include <json/json.h>

#include <string>

#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "engine/scene/CheckBox.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"

namespace test_support {

class EntryTest : public TerminalTest {
protected:
    // An answer 131 carrying `board`.
    static Json::Value board_answer(const BoardOne_InputData& board) {
        Json::Value a = answer_message(msg::kBoardDetail);
        BoardOne_InputData copy = board;
        Json::Value record(Json::objectValue);
        copy.Data_x_Json_BoardOne_recorder(&record, true);
        JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
        return a;
    }

    // Asks for the board as its button does and lets the answer arrive.
    void request_board(int number, const Json::Value& answer) {
        peer().answer(msg::kBoardDetail, answer);
        scene()->OnBtn_BoardNum_newfunc(number);
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        run_until([] { return false; }, 20);
    }

    void set_language(int code) { scene()->setting().set_iLanguageCode_(code); }

    static bool shown(const engine::Node* node) {
        for (const engine::Node* n = node; n != nullptr; n = n->get_parent())
            if (!n->is_visible()) return false;
        return node != nullptr;
    }
    static bool ticked(const engine::CheckBox* box) { return box != nullptr && box->is_selected(); }

    Dlg_EW_Sure* result_check() { return static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure")); }

    // Confirms in the result check and returns the record sent under 85.
    Json::Value confirm_and_sent_record() {
        Dlg_EW_Sure* dlg = result_check();
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return Json::Value();
        const std::size_t before = sent(msg::kBoardInput).size();
        EXPECT_TRUE(tap(dlg->GetButton_sure()));
        EXPECT_TRUE(wait_sent(msg::kBoardInput, before + 1));
        if (sent(msg::kBoardInput).size() <= before) return Json::Value();
        return sent(msg::kBoardInput).back()[std::to_string(key::kRecord)];
    }
};

}  // namespace test_support
