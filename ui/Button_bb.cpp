/*
 * Builds picture buttons with a uniform title style and links their touches to a handler that
 * receives the button's tag. The factory creates the button, then dresses it, which also stores
 * the handler and adds the button to its target. Set_SEL_CallFunc_INT installs a listener that
 * leads to touchSureButton, and that runs the stored handler when a touch ends.
 */
#include "ui/Button_bb.h"

#include "engine/scene/Ref.h"
#include "ui/PublicFunc_ui.h"

Button_bb* Button_bb::create_bb(const std::string& normal, const std::string& pressed,
                                const std::string& disabled, PictureKind) {
    return engine::Node::create_initialised<Button_bb>(normal, pressed, disabled);
}

Button_bb* Button_bb::CreateButton_20190721(const std::string& picture, const std::string& title,
                                            int tag, engine::Node* target,
                                            SEL_CallFuncInt handler) {
    Button_bb* button = create_bb(picture, "", "");
    if (button == nullptr) return nullptr;
    button->dress_20190721(title, tag, target, std::move(handler));
    return button;
}

void Button_bb::dress_20190721(const std::string& title, int tag, engine::Node* target,
                               SEL_CallFuncInt handler) {
    set_scale9_enabled(true);
    set_title_color(engine::Color4B(216, 226, 228, 255));
    set_title_font_size(PublicFunc_ui::getcalc_FontSize_Button());
    set_title_font_name(PublicFunc_ui::getFontName_wy());
    set_title_text(title);
    set_tag(tag);
    Set_SEL_CallFunc_INT(std::move(handler), target);
    // With a null target the button belongs to no parent, and placing it in a scene is left to the
    // caller.
    if (target != nullptr) target->add_child(this, 99, tag);
}

void Button_bb::Set_SEL_CallFunc_INT(SEL_CallFuncInt handler, engine::Node* target) {
    m_pTarget = target;
    m_pfnCallback = std::move(handler);
    if (m_pfnCallback) {
        add_touch_event_listener([this](engine::Button* sender, engine::TouchEventType event) {
            touchSureButton(sender, event);
        });
    } else {
        // An empty handler also removes the listener, so touches no longer reach touchSureButton.
        add_touch_event_listener(nullptr);
    }
}

void Button_bb::touchSureButton(engine::Button* sender, engine::TouchEventType event) {
    if (event != engine::TouchEventType::Ended || !m_pfnCallback) return;
    // Copied, and the target held: the handler may replace this button's
    // handler or remove the target (and with it this button) from the scene.
    SEL_CallFuncInt handler = m_pfnCallback;
    engine::Ref<engine::Node> keep_target(m_pTarget);
    // Must stay the last step: the handler may have removed this button, so no member is used
    // afterwards.
    handler(sender != nullptr ? sender->get_tag() : get_tag());
}

void Button_bb::SetTextLeftAlign() {
    engine::Label* title = get_title_label();
    if (title == nullptr) return;
    title->set_horizontal_alignment(engine::HAlign::Left);
    // Anchored at the middle of its left edge, the title starts at x = 1 and is centred vertically
    // at half the button's height, whatever the length of its text.
    title->set_anchor_point(engine::Point(0, 0.5f));
    title->set_position(1, get_content_size().height / 2);
}
