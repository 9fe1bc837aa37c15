#pragma once

#include <string>

#include "TerminalHarness.h"
#include "app/HelloWorld.h"

namespace test_support {

// What the dialog scenarios do again and again: open a menu command, count
// and close the notes boxes.
class DialogScenario : public TerminalTest {
protected:
    void open_menu_command(const std::string& text) {
        ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
        engine::Node* item = find_node("Button", text);
        ASSERT_NE(item, nullptr) << text;
        ASSERT_TRUE(tap(item));
    }

    int notes_boxes() { return static_cast<int>(entries("MessageBox_20181012").size()); }

    void close_notes() {
        while (engine::Node* box = find_node("MessageBox_20181012"))
            ASSERT_TRUE(tap(box->get_children().back()));
    }
};

}  // namespace test_support
