/*
 * These tests check where typed text and edit keys go, and when the focus that directs them ends.
 * The fixture focuses a Box in a scene that is also the root of a TouchDispatcher, so touches can
 * take the focus away. Box logs what it receives, including each focus change, and the tests
 * compare those logs.
 */
#include <gtest/gtest.h>

#include "engine/scene/CoreTestSupport.h"
#include "engine/scene/TextInput.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {
namespace {

// Keeps keys apart from text, so a Backspace is only logged and never shortens the string.
class Box : public Node, public TextInputClient {
public:
    static Box* create() { return Node::create_initialised<Box>(); }
    void insert_text(const std::string& s) override { text += s; }
    void on_key(EditKey k) override { keys.push_back(k); }
    void on_focus_changed(bool f) override { focus_log.push_back(f); }
    std::string text;
    std::vector<EditKey> keys;
    std::vector<bool> focus_log;

protected:
    Box() = default;
    friend class Node;
};

class TextInputTest : public test::NodeFixture {
protected:
    void SetUp() override {
        scene_ = Scene::create();
        Director::instance().replace_scene(scene_.get());
        dispatcher_.set_root(scene_.get());
        box_ = Box::create();
        box_->set_content_size(Size(100, 40));
        box_->set_position(10, 10);
        scene_->add_child(box_);
        TextInput::focus(box_, box_);
    }
    // The focus and the dispatcher's root are cleared before the scene reference is dropped, so
    // neither still points at a node that may be gone.
    void TearDown() override {
        TextInput::clear_focus();
        dispatcher_.set_root(nullptr);
        scene_.reset();
        test::NodeFixture::TearDown();
    }
    Ref<Scene> scene_;
    TouchDispatcher dispatcher_;
    Box* box_ = nullptr;
};

TEST_F(TextInputTest, TypingAndKeysGoToTheFocusedBox) {
    TextInput::type("ab");
    TextInput::type("密");
    TextInput::key(EditKey::Backspace);
    TextInput::key(EditKey::Return);
    EXPECT_EQ(box_->text, "ab密");
    EXPECT_EQ(box_->keys, (std::vector<EditKey>{EditKey::Backspace, EditKey::Return}));
    EXPECT_EQ(box_->focus_log, (std::vector<bool>{true}));
}

// The box covers x 10 to 110 and y 10 to 50, so (50, 30) is inside. The outside touch ends the
// focus as soon as it begins, without waiting for its release.
TEST_F(TextInputTest, TouchInsideKeepsTheFocusAndOutsideEndsIt) {
    dispatcher_.touch_began(1, Point(50, 30));
    dispatcher_.touch_ended(1, Point(50, 30));
    EXPECT_EQ(TextInput::focused_node(), box_);
    dispatcher_.touch_began(1, Point(300, 300));
    EXPECT_EQ(TextInput::focused_node(), nullptr);
    EXPECT_EQ(box_->focus_log, (std::vector<bool>{true, false}));
    TextInput::type("lost");
    EXPECT_EQ(box_->text, "");
}

TEST_F(TextInputTest, FocusGoesWhenTheBoxLeavesTheScene) {
    // Holds the box alive after its parent lets go, since its text is read below.
    Ref<Box> keep(box_);
    box_->remove_from_parent();
    EXPECT_EQ(TextInput::focused_node(), nullptr);
    TextInput::type("x");
    EXPECT_EQ(keep->text, "");
}

TEST_F(TextInputTest, FocusMovesFromOneBoxToAnother) {
    Box* other = Box::create();
    scene_->add_child(other);
    TextInput::focus(other, other);
    TextInput::type("z");
    EXPECT_EQ(box_->focus_log, (std::vector<bool>{true, false}));
    EXPECT_EQ(other->text, "z");
    EXPECT_EQ(box_->text, "");
}

}  // namespace
}  // namespace engine
