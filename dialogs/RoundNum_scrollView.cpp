#include "dialogs/RoundNum_scrollView.h"

#include <algorithm>

#include "dialogs/Dlg_MovementSheet.h"
#include "dialogs/TdDialog_parts.h"
#include "ui/Button_bb.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"

namespace MovementSheet_group {

RoundNum_scrollView* RoundNum_scrollView::create() {
    return engine::Node::create_initialised<RoundNum_scrollView>();
}

bool RoundNum_scrollView::init() {
    if (!engine::ScrollView::init()) return false;
    td_parts::style_list(this, true);
    set_delegate(this);
    return true;
}

void RoundNum_scrollView::Import_and_Show_Round_scrollView(int roundCount, int currentRound,
                                                           Dlg_MovementSheet* owner) {
    m_pOwner = owner;
    remove_all_children();
    const int rounds = std::clamp(roundCount, 0, kMaxRounds);
    const engine::Size view = get_content_size();
    const float b = PublicFunc_ui::getcalc_Height_button();
    const float content = std::max(b * static_cast<float>(rounds), view.height);
    for (int r = 1; r <= rounds; ++r) {
        const std::string number = Convert_bb::int_2_string(r, true) + "轮";
        const bool current = r == currentRound;
        Button_bb* button = Button_bb::CreateButton_20190721(
            "image/listctrlback.png", current ? "-" + number + "-" : number, kFirstTag + r, this,
            [this](int tag) { OnClick_btn(tag); });
        if (button == nullptr) break;
        button->set_title_color(current ? engine::Color4B(255, 255, 0, 255)
                                        : engine::Color4B(255, 255, 255, 255));
        RectFunc_ui::SetRect_cc_CenterPoint(
            button, engine::Rect(0, content - b * static_cast<float>(r), view.width, b));
        RectFunc_ui::fit_label_width(button->get_title_label(), view.width - 4);
    }
    set_inner_container_size(engine::Size(view.width, content));
    jump_to_top();
    set_visible(true);
}

void RoundNum_scrollView::OnClick_btn(int tag) {
    if (m_pOwner != nullptr) m_pOwner->ScrollView_OnClick_callback(tag - kFirstTag);
}

}  // namespace MovementSheet_group
