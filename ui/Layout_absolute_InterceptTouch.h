#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"
#include "ui/Layout_absolute.h"

// The base of the input panels: two full-size buttons under everything the
// panel holds catch every touch that no other child takes, so nothing
// behind the panel ever sees a touch meant for it.
class Layout_absolute_InterceptTouch : public Layout_absolute {
public:
    static Layout_absolute_InterceptTouch* create();

    // The panel's own area, in its coordinates.
    engine::Rect getRect_client_zr() const;

    Button_bb* getBtn_InterceptTouch();
    Button_bb* getBtn_Back_dlg();

    virtual void OnClick_InterceptTouch(int /*tag*/) {}
    virtual int getOpacity_mask() { return 220; }
    virtual std::string getImageFileName_DlgBack() {
        return "image/btn_back_transparent_dlgnormal.png";
    }
    virtual engine::Color3B getColor3B_dlgBack() { return engine::Color3B(192, 192, 192); }

    void on_content_size_changed() override;

protected:
    Layout_absolute_InterceptTouch() = default;
    friend class engine::Node;

private:
    engine::Ref<Button_bb> m_pBtnInterceptTouch;
    engine::Ref<Button_bb> m_pBtnBack;
};
