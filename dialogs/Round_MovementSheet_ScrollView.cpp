#include "dialogs/Round_MovementSheet_ScrollView.h"

#include <algorithm>

#include "dialogs/MovementSheet_Row_layout.h"
#include "dialogs/TdDialog_parts.h"
#include "ui/PublicFunc_ui.h"
#include "util/StringFunc_bb.h"

namespace MovementSheet_group {

Round_MovementSheet_ScrollView* Round_MovementSheet_ScrollView::create() {
    return engine::Node::create_initialised<Round_MovementSheet_ScrollView>();
}

bool Round_MovementSheet_ScrollView::init() {
    if (!engine::ScrollView::init()) return false;
    td_parts::style_list(this, true);
    set_delegate(this);
    return true;
}

void Round_MovementSheet_ScrollView::ImportData_Round_MovementSheet(
    std::string titles, Movement_Sheet_recorder_toPad* sheet, int ownTable) {
    remove_all_children();
    const std::size_t tables = std::min<std::size_t>(
        sheet != nullptr ? sheet->m_vecTable.size() : 0, static_cast<std::size_t>(kMaxTables));
    const engine::Size view = get_content_size();
    const float h = PublicFunc_ui::getcalc_Height_button() * 1.35f;
    const float content = std::max(h * static_cast<float>(tables + 2), view.height);
    const std::string first_title = StringFunc_bb::pop_str0(titles, ";");
    const std::string table_title = StringFunc_bb::pop_str0(titles, ";");
    const std::string second_title = StringFunc_bb::pop_str0(titles, ";");
    const engine::Size row(view.width, h);
    AddRowOne(-1, first_title, second_title, table_title, ownTable, row, content);
    float top = content;
    for (std::size_t i = 0; i < tables; ++i) {
        const auto& t = sheet->m_vecTable[i];
        top -= h;
        AddRowOne(static_cast<int>(i) + 1, t.get_strHomeTeam_Pair0_Indi0(),
                  t.get_strAwayTeam_Pair1_Indi1(), t.get_strTableNum(), ownTable, row, top);
    }
    // One size for the sides' names, the smallest that fits: a list whose
    // names jump between sizes is hard to read. A single very long name
    // does not shrink all the others beyond a floor; it alone is smaller.
    float scale = 1;
    for (engine::Node* child : get_children()) {
        if (auto* r = dynamic_cast<MovementSheet_Row_layout*>(child))
            scale = std::min(
                {scale, r->getLabel_VS0()->get_scale_x(), r->getLabel_VS1()->get_scale_x()});
    }
    scale = std::max(scale, 0.6f);
    for (engine::Node* child : get_children()) {
        if (auto* r = dynamic_cast<MovementSheet_Row_layout*>(child)) {
            for (engine::Label* side : {r->getLabel_VS0(), r->getLabel_VS1()})
                side->set_scale(std::min(scale, side->get_scale_x()));
        }
    }
    set_inner_container_size(engine::Size(view.width, content));
    jump_to_top();
}

void Round_MovementSheet_ScrollView::AddRowOne(int index, std::string first, std::string second,
                                               std::string tableNum, int ownTable,
                                               engine::Size size, float top) {
    MovementSheet_Row_layout* row = MovementSheet_Row_layout::create();
    if (row == nullptr) return;
    add_child(row, 2, static_cast<int>(get_children_count()));
    row->set_position(0, top - size.height);
    row->set_content_size(size);
    row->ImportData_and_CreateCell(index, first, second, tableNum, ownTable);
}

}  // namespace MovementSheet_group
