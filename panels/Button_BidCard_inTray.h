#pragma once

#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"
#include "ui/Button_bb.h"

// One call on the tray, lying in front of the seat that made it. A tap on it
// reports that seat to the tray, which may start an alert of the call. It
// is made and pressed like every button of the terminal; only what its
// handler hears differs: the seat, not the tag (the card's call code).
class Button_BidCard_inTray : public Button_bb {
public:
    using Button_bb::init;
    using SEL_CallFuncInt = std::function<void(int seat)>;

    static Button_BidCard_inTray* create_bb(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, int textureType = 0);
    // Added to `parent` with z-order 99; null (nothing added) when the
    // picture cannot be loaded.
    static Button_BidCard_inTray* CreateButton_20190721(const std::string& picture,
                                                        const std::string& title, int tag,
                                                        engine::Node* parent,
                                                        SEL_CallFuncInt callback);

    void Set_SEL_CallFunc_INT(SEL_CallFuncInt callback, engine::Node* target);

    virtual int get_iSeatNum() const { return m_iSeatNum; }
    virtual void set_iSeatNum(int seat) { m_iSeatNum = seat; }

    void setVisible_Alert_self(bool visible);
    void setVisible_Alert_pd(bool visible);
    bool isVisible_Alert_self() const { return m_pAlertSelf && m_pAlertSelf->is_visible(); }
    bool isVisible_Alert_pd() const { return m_pAlertPd && m_pAlertPd->is_visible(); }
    engine::Sprite* GetSprite_Alert_self();
    engine::Sprite* GetSprite_Alert_pd();

    void describe(engine::NodeInfo& info) const override;

protected:
    Button_BidCard_inTray() = default;
    friend class engine::Node;

private:
    Button_bb::SEL_CallFuncInt by_seat(SEL_CallFuncInt callback);

    int m_iSeatNum = -1;
    engine::Ref<engine::Sprite> m_pAlertSelf;
    engine::Ref<engine::Sprite> m_pAlertPd;
};
