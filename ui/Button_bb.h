#pragma once

#include <functional>
#include <string>

#include "engine/scene/Button.h"

// The button every screen of the terminal is made of: one nine-slice
// picture, a title in the app's font and colours, and a handler that gets
// the button's tag when the button is released over itself.
class Button_bb : public engine::Button {
public:
    using engine::Button::init;
    // The handler is a member of the target, bound by the caller
    // ([this](int tag) { OnClick_btn(tag); }); the target is held for the
    // length of the call, since a handler may close the dialog it lives in.
    using SEL_CallFuncInt = std::function<void(int tag)>;
    enum class PictureKind { Files };

    static Button_bb* create_bb(const std::string& normal, const std::string& pressed,
                                const std::string& disabled, PictureKind kind = PictureKind::Files);
    // Makes the button and adds it to `target` with z-order 99; null (and
    // nothing added) when the picture cannot be loaded.
    static Button_bb* CreateButton_20190721(const std::string& picture, const std::string& title,
                                            int tag, engine::Node* target, SEL_CallFuncInt handler);

    void Set_SEL_CallFunc_INT(SEL_CallFuncInt handler, engine::Node* target);
    void touchSureButton(engine::Button* sender, engine::TouchEventType event);
    void SetTextLeftAlign();

protected:
    Button_bb() = default;
    friend class engine::Node;
    // Everything CreateButton_20190721 does after making the button, for a
    // subclass that makes a button of its own kind first.
    void dress_20190721(const std::string& title, int tag, engine::Node* target,
                        SEL_CallFuncInt handler);

private:
    engine::Node* m_pTarget = nullptr;  // not owned: the button is its child
    SEL_CallFuncInt m_pfnCallback;
};
