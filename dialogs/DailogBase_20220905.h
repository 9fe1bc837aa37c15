#pragma once

#include "engine/scene/Color.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"

// The frame of every modal dialog: a grey veil over the whole screen, the
// dialog's background, a title bar and OK / cancel along the bottom. While
// it is shown it takes every touch that its own widgets leave, so nothing
// behind it can be used. OK or cancel returning true removes the dialog
// from the scene, which destroys it: the main scene makes one per use.
class DailogBase_20220905 : public engine::Layout {
public:
    static DailogBase_20220905* create();
    bool init() override;

    virtual bool get_bOneButton() const { return m_bOneButton; }
    virtual void set_bOneButton(bool one) { m_bOneButton = one; }
    virtual engine::Color4B GetColor_DailogBack() { return engine::Color4B(220, 220, 220, 255); }
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    virtual engine::Rect calcRect_TitleBar();

    // Where a derived dialog lays out its widgets, in its own coordinates.
    engine::Rect getRect_client_zr();
    void SetTitleText_wy(const std::string& text, engine::Color4B colour);
    engine::Label* getLabel_DlgTitle1();
    // Null while the one-button flag is set.
    Button_bb* GetButton_sure();
    Button_bb* GetButton_cancel();
    engine::DrawNode* GetDrawNode_Mask();
    engine::DrawNode* GetDrawNode_WndBack();
    // The free text area of a dialog without title (the message box).
    engine::Size GetSize_dlgContent();
    engine::Point GetPosition_dlgContent();

    void on_content_size_changed() override;
    void describe(engine::NodeInfo& info) const override;

protected:
    DailogBase_20220905() = default;
    friend class engine::Node;
    ~DailogBase_20220905() override = default;

    bool on_touch_began(const engine::Touch& touch) override;
    // The dump names the dialog by its class.
    virtual const char* dialog_type() const { return "DailogBase_20220905"; }

private:
    void close_if(bool result);

    bool m_bOneButton = false;
    engine::Ref<engine::DrawNode> m_pDrawNodeMask;
    engine::Ref<engine::DrawNode> m_pDrawNodeBack;
    engine::Ref<Button_bb> m_pButtonSure;
    engine::Ref<Button_bb> m_pButtonCancel;
    engine::Ref<engine::Label> m_pLabelTitle;
};
