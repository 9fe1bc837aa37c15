#include "dialogs/MPIMPsearch_ScrollView.h"

#include <algorithm>

#include "dialogs/History_Row_layout.h"
#include "dialogs/TdDialog_parts.h"
#include "ui/PublicFunc_ui.h"
#include "util/KK_CnEn.h"

MPIMPsearch_ScrollView* MPIMPsearch_ScrollView::create() {
    return engine::Node::create_initialised<MPIMPsearch_ScrollView>();
}

bool MPIMPsearch_ScrollView::init() {
    if (!engine::ScrollView::init()) return false;
    td_parts::style_list(this, true);
    set_delegate(this);
    return true;
}

bool MPIMPsearch_ScrollView::ImportData(BoardHistoryList_toPad* list, int languageCode) {
    remove_all_children();
    const std::size_t total = list != nullptr ? list->m_vecHistory.size() : 0;
    const std::size_t shown = std::min<std::size_t>(total, kMaxRows);
    const engine::Size view = get_content_size();
    const float h = PublicFunc_ui::getcalc_Height_button() * 1.35f;
    const float content = std::max(h * static_cast<float>(shown + 2), view.height);
    AddRowOne(-1, KK_CnEn::pickupText_byLag("定约||Conv.||<其它>", languageCode), 0,
              engine::Size(view.width, h), content);
    float top = content;
    for (std::size_t i = 0; i < shown; ++i) {
        const BoardHistoryList_toPad::BoardHistory_one& row = list->m_vecHistory[i];
        top -= h;
        AddRowOne(row.get_iBoardNum(), row.get_strDeclarer_Contract_Result(), row.get_iBaseScore(),
                  engine::Size(view.width, h), top);
    }
    set_inner_container_size(engine::Size(view.width, content));
    jump_to_top();
    return shown == total;
}

void MPIMPsearch_ScrollView::AddRowOne(int boardNum, std::string text, int baseScore,
                                       engine::Size size, float top) {
    History_Row_layout* row = History_Row_layout::create();
    if (row == nullptr) return;
    add_child(row, 2, static_cast<int>(get_children_count()));
    row->set_position(0, top - size.height);
    row->set_content_size(size);
    row->ImportData_and_CreateCell(boardNum, text, baseScore);
}
