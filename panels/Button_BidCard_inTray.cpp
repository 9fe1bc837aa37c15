#include "panels/Button_BidCard_inTray.h"

#include <cstdio>

#include "engine/scene/NodeInfo.h"
#include "ui/PublicFunc_ui.h"

Button_BidCard_inTray* Button_BidCard_inTray::create_bb(const std::string& normal,
                                                        const std::string& selected,
                                                        const std::string& disabled, int) {
    return engine::Node::create_initialised<Button_BidCard_inTray>(normal, selected, disabled);
}

Button_BidCard_inTray* Button_BidCard_inTray::CreateButton_20190721(const std::string& picture,
                                                                    const std::string& title,
                                                                    int tag, engine::Node* parent,
                                                                    SEL_CallFuncInt callback) {
    Button_BidCard_inTray* card = create_bb(picture, "", "");
    if (card == nullptr) return nullptr;
    card->set_scale9_enabled(true);
    card->set_title_color(engine::Color4B(216, 226, 228, 255));
    card->set_title_font_size(PublicFunc_ui::getcalc_FontSize_Button());
    card->set_title_font_name(PublicFunc_ui::getFontName_wy());
    card->set_title_text(title);
    card->set_tag(tag);
    card->Set_SEL_CallFunc_INT(std::move(callback), parent);
    if (parent != nullptr) parent->add_child(card, 99, tag);
    return card;
}

void Button_BidCard_inTray::Set_SEL_CallFunc_INT(SEL_CallFuncInt callback, engine::Node* target) {
    m_pTarget = target;
    m_pfnCallback = std::move(callback);
    if (m_pfnCallback) {
        add_touch_event_listener([this](engine::Button* sender, engine::TouchEventType event) {
            touchSureButton(sender, event);
        });
    } else {
        add_touch_event_listener(nullptr);
    }
}

void Button_BidCard_inTray::touchSureButton(engine::Button*, engine::TouchEventType event) {
#ifndef NDEBUG
    if (event == engine::TouchEventType::Began) std::fprintf(stderr, "Touch Down\n");
    if (event == engine::TouchEventType::Moved) std::fprintf(stderr, "Touch Moved\n");
    if (event == engine::TouchEventType::Canceled) std::fprintf(stderr, "Touch Canceled\n");
#endif
    if (event != engine::TouchEventType::Ended || !m_pfnCallback) return;
    // The tray may lay itself out again from the handler, which removes
    // this card: the handler is copied and the tray held for the call.
    SEL_CallFuncInt handler = m_pfnCallback;
    engine::Ref<engine::Node> keep_target(m_pTarget);
    handler(get_iSeatNum());
}

engine::Sprite* Button_BidCard_inTray::GetSprite_Alert_self() {
    if (!m_pAlertSelf) {
        m_pAlertSelf = engine::Sprite::create("image/bidbox/alert_byTray_self.png");
        if (!m_pAlertSelf) return nullptr;
        m_pAlertSelf->set_anchor_point(engine::Point(0.5f, 0));
        add_child(m_pAlertSelf.get(), 10000);
    }
    m_pAlertSelf->set_position(0.25f * get_content_size().width, 2);
    return m_pAlertSelf.get();
}

engine::Sprite* Button_BidCard_inTray::GetSprite_Alert_pd() {
    if (!m_pAlertPd) {
        m_pAlertPd = engine::Sprite::create("image/bidbox/alert_byTray_pd.png");
        if (!m_pAlertPd) return nullptr;
        m_pAlertPd->set_anchor_point(engine::Point(0.5f, 0));
        add_child(m_pAlertPd.get(), 9000);
    }
    m_pAlertPd->set_position(0.75f * get_content_size().width, 2);
    return m_pAlertPd.get();
}

void Button_BidCard_inTray::setVisible_Alert_self(bool visible) {
    if (!visible && !m_pAlertSelf) return;
    if (engine::Sprite* mark = GetSprite_Alert_self()) mark->set_visible(visible);
}

void Button_BidCard_inTray::setVisible_Alert_pd(bool visible) {
    if (!visible && !m_pAlertPd) return;
    if (engine::Sprite* mark = GetSprite_Alert_pd()) mark->set_visible(visible);
}

void Button_BidCard_inTray::describe(engine::NodeInfo& info) const {
    engine::Button::describe(info);
    info.type = "Button_BidCard_inTray";
}
