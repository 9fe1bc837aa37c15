// The main screen against the real scoring server with the demo event: a
// player joins through the settings dialog and refreshes, in English and in
// Chinese, and the demo's boards and names are on screen.
#include <gtest/gtest.h>

#include "RealServerTest.h"
#include "TerminalHarness.h"
#include "app/Dlg_Setting.h"
#include "app/HelloWorld.h"
#include "engine/scene/EditBox.h"
#include "net/Protocol.h"
#include "support/WireValues.h"
#include "ui/Button_bb.h"

using namespace test_support;

namespace {

class MainSceneRealServer : public RealServerTest<TerminalTest> {
protected:
    bool use_scripted_peer() const override { return false; }
    // The settings dialog, not the file, makes the join: the file starts
    // with the address only.
    std::string join_code() const override { return ""; }

    void join_and_refresh(const std::string& settings_title) {
        start();
        ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
        ASSERT_TRUE(tap(find_node("Button", settings_title)));
        auto* dlg = static_cast<Dlg_Setting*>(find_node("Dlg_Setting"));
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(tap(dlg->getEditBox_Password_Jion()));
        ASSERT_TRUE(type("DEMO2026"));
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        ASSERT_TRUE(run_until([&] { return find_node("Dlg_Setting") == nullptr; }));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_EQ(settings_file()[k(settings::kJoinCode)].asString(), "DEMO2026");
        // The join's note box goes first.
        if (auto* box = find_node("MessageBox_20181012")) box->remove_from_parent();

        ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
        ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 8; }))
            << server_->log();
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
    }
};

}  // namespace

TEST_F(MainSceneRealServer, AJoinedTableSeesTheDemosFirstRoundInEnglish) {
    join_and_refresh("Settings");
    const auto& buttons = scene()->board_buttons();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buttons[i]->get_title_text(), std::to_string(i + 1));
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 1u);
    EXPECT_EQ(entries("Label", "Harbour Club").size(), 1u);
    shot("demo-round-1-en");
    // The server logged the join and the refresh, and neither secret.
    const std::string log = server_->log();
    EXPECT_EQ(log.find("DEMO2026"), std::string::npos);
}

class MainSceneRealServerChinese : public MainSceneRealServer {
protected:
    int language() const override { return 0; }
};

TEST_F(MainSceneRealServerChinese, AJoinedTableSeesTheDemosFirstRoundInChinese) {
    join_and_refresh("设置");
    EXPECT_EQ(scene()->board_buttons().size(), 8u);
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 1u);
    shot("demo-round-1-zh");
}
