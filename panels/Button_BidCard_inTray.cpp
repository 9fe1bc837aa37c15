#include "panels/Button_BidCard_inTray.h"

#include "engine/scene/NodeInfo.h"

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
    card->dress_20190721(title, tag, parent, card->by_seat(std::move(callback)));
    return card;
}

void Button_BidCard_inTray::Set_SEL_CallFunc_INT(SEL_CallFuncInt callback, engine::Node* target) {
    Button_bb::Set_SEL_CallFunc_INT(by_seat(std::move(callback)), target);
}

Button_bb::SEL_CallFuncInt Button_BidCard_inTray::by_seat(SEL_CallFuncInt callback) {
    if (!callback) return nullptr;
    // The seat is read before the call: the tray may lay itself out again
    // from the handler, which removes this card.
    return [this, callback = std::move(callback)](int) { callback(get_iSeatNum()); };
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
    Button_bb::describe(info);
    info.type = "Button_BidCard_inTray";
}
