#include "panels/EntryPanel_boxes.h"

#include <json/json.h>

#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "dialogs/MainScene_host.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

namespace entry_boxes {

engine::CheckBox* make_box(engine::Node* parent, const std::string& off, const std::string& on,
                           int tag, int z, Handler onTap) {
    engine::CheckBox* box = engine::CheckBox::create(off, on);
    if (box == nullptr) return nullptr;
    box->set_tag(tag);
    box->add_event_listener(
        [onTap](engine::CheckBox* sender, engine::CheckBoxEvent) { onTap(sender); });
    parent->add_child(box, z, tag);
    return box;
}

engine::Label* make_label(engine::CheckBox* box, const std::string& text, float sizeOfHeight,
                          float fx, float fy, engine::Color4B colour, int z) {
    if (box == nullptr) return nullptr;
    const engine::Size s = box->get_content_size();
    engine::Label* label =
        engine::Label::create(text, PublicFunc_ui::getFontName_wy(), sizeOfHeight * s.height);
    if (label == nullptr) return nullptr;
    label->set_text_color(colour);
    label->set_anchor_point(engine::Point(0.5f, 0.5f));
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_position(fx * s.width, fy * s.height);
    box->add_child(label, z);
    return label;
}

engine::Rect input_zone(const engine::Rect& R) {
    constexpr float kAspect = 0.677777f;
    engine::Rect z(0, 0, R.width(), R.height());
    if (R.height() > R.width() / kAspect)
        z.size.height = R.width() / kAspect;
    else
        z.size.width = R.height() * kAspect;
    return RectFunc_ui::CenterRect(z, R);
}

void place(engine::CheckBox* box, const engine::Rect& r) {
    if (box == nullptr) return;
    RectFunc_ui::setRect_checkBox_centerPoint(box, r);
    const float sx = box->get_scale_x();
    const float sy = box->get_scale_y();
    if (sx <= 0 || sy <= 0) return;
    for (engine::Node* child : box->get_children()) child->set_scale_x(sy / sx);
}

int language() {
    MainScene_host* host = MainScene_host::get();
    return host != nullptr ? host->getLanguageCode_zr() : 0;
}

Button_bb* make_ok_button(engine::Node* parent, Button_bb::SEL_CallFuncInt onClick) {
    Button_bb* ok = Button_bb::CreateButton_20190721("image/button_back_blue.png", "", 11, parent,
                                                     std::move(onClick));
    if (ok != nullptr) ok->set_title_color(engine::Color4B(216, 226, 228, 255));
    return ok;
}

void open_result_check(BoardOne_InputData& record, const std::string& text, int seat) {
    MainScene_host* host = MainScene_host::get();
    if (host == nullptr) return;
    CommMsg_kk msg(msg::kBoardInput);
    host->BuildCommMsg_recorderBaseData(&msg, "", 0);
    Json::Value value(Json::objectValue);
    record.Data_x_Json_BoardOne_recorder(&value, true);
    JsonFunc_std::AddItem_JsonValue(&msg, key::kRecord, &value);
    if (Dlg_EW_Sure* dlg = host->getDlg_EW_Sure()) dlg->ShowWnd_Dlg_EW_Sure_this_(msg, text, seat);
}

}  // namespace entry_boxes
