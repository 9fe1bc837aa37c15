#include "dialogs/DailogBase_20241228.h"

#include "dialogs/DialogFrame.h"

DailogBase_20241228* DailogBase_20241228::create() {
    return engine::Node::create_initialised<DailogBase_20241228>();
}

bool DailogBase_20241228::init() {
    if (!engine::Layout::init()) return false;
    dialog_frame::take_every_touch(this);
    return true;
}

bool DailogBase_20241228::on_touch_began(const engine::Touch&) {
    return true;
}

engine::Rect DailogBase_20241228::calcRect_TitleBar() {
    return dialog_frame::title_bar(get_content_size());
}

engine::Rect DailogBase_20241228::getRect_client_zr() {
    return dialog_frame::client(get_content_size(), calcRect_TitleBar().height());
}

engine::Label* DailogBase_20241228::getLabel_DlgTitle1() {
    return dialog_frame::title_label(m_pLabelTitle, this);
}

void DailogBase_20241228::SetTitleText_wy(const std::string& text, engine::Color4B colour) {
    dialog_frame::set_title(getLabel_DlgTitle1(), calcRect_TitleBar(), text, colour);
}

Button_bb* DailogBase_20241228::GetButton_OK() {
    if (!m_pButtonOK) {
        m_pButtonOK =
            Button_bb::CreateButton_20190721("image/button_back_blue.png", "OK", 1, this, nullptr);
        if (m_pButtonOK) {
            m_pButtonOK->add_touch_event_listener(
                [this](engine::Button*, engine::TouchEventType event) {
                    if (event != engine::TouchEventType::Ended) return;
                    engine::Ref<engine::Node> keep(this);
                    OnOK();  // the viewer stays open whatever OK decides
                });
        }
    }
    return m_pButtonOK.get();
}

Button_bb* DailogBase_20241228::GetButton_cancel() {
    if (!m_pButtonCancel) {
        m_pButtonCancel = Button_bb::CreateButton_20190721("image/button_back_blue.png", "Cancel",
                                                           0, this, nullptr);
        if (m_pButtonCancel) {
            m_pButtonCancel->add_touch_event_listener(
                [this](engine::Button*, engine::TouchEventType event) {
                    if (event != engine::TouchEventType::Ended) return;
                    engine::Ref<engine::Node> keep(this);
                    if (OnCancel()) set_visible(false);
                });
        }
    }
    return m_pButtonCancel.get();
}

engine::DrawNode* DailogBase_20241228::GetDrawNode_Mask() {
    return dialog_frame::mask(m_pDrawNodeMask, this);
}

engine::DrawNode* DailogBase_20241228::GetDrawNode_WndBack() {
    return dialog_frame::back(m_pDrawNodeBack, this, GetColor_DailogBack());
}

void DailogBase_20241228::on_content_size_changed() {
    engine::Layout::on_content_size_changed();
    GetDrawNode_Mask();
    GetDrawNode_WndBack();
    dialog_frame::place_buttons(get_content_size(), GetButton_OK(), GetButton_cancel());
}

void DailogBase_20241228::describe(engine::NodeInfo& info) const {
    engine::Layout::describe(info);
    info.type = dialog_type();
}
