#include "dialogs/MessageBox_20181012.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

void MessageBox_20181012::afxNotesBox(const std::string& text, engine::Node* parent) {
    create(true, text, parent, nullptr);
}

MessageBox_20181012* MessageBox_20181012::create() {
    return engine::Node::create_initialised<MessageBox_20181012>();
}

MessageBox_20181012* MessageBox_20181012::create(bool bOneButton, const std::string& text,
                                                 engine::Node*, Callback) {
    engine::Scene* scene = engine::Director::instance().get_running_scene();
    if (scene == nullptr) return nullptr;
    MessageBox_20181012* box = create();
    if (box == nullptr) return nullptr;
    box->set_bOneButton(bOneButton);
    box->set_strNotes(text);
    const engine::Rect r = RectFunc_ui::getcalcRect_MessegeBox();
    box->set_content_size(r.size);
    box->set_position(RectFunc_ui::CenterX(r), RectFunc_ui::CenterY(r));
    box->set_anchor_point(engine::Point(0.5f, 0.5f));
    scene->add_child(box, 9999);
    return box;
}

bool MessageBox_20181012::init() {
    return DailogBase_20220905::init();
}

engine::Label* MessageBox_20181012::GetNotesTextCtrl() {
    if (!m_pNotesText) {
        m_pNotesText = engine::Label::create("", PublicFunc_ui::getFontName_wy(),
                                             get_content_size().height * 12 / 100);
        m_pNotesText->set_horizontal_alignment(engine::HAlign::Left);
        m_pNotesText->set_text_color(engine::Color4B(0, 0, 0, 255));
        add_child(m_pNotesText.get(), 9);
    }
    return m_pNotesText.get();
}

void MessageBox_20181012::on_content_size_changed() {
    DailogBase_20220905::on_content_size_changed();
    engine::Label* text = GetNotesTextCtrl();
    // Fixed dimensions: the text wraps inside the area given to it instead
    // of growing past the box.
    text->set_dimensions(GetSize_dlgContent());
    text->set_string(get_strNotes());
    text->set_anchor_point(engine::Point(0, 1));
    text->set_position(GetPosition_dlgContent());
}
