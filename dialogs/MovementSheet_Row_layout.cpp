#include "dialogs/MovementSheet_Row_layout.h"

#include "dialogs/TdDialog_parts.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"

namespace MovementSheet_group {

MovementSheet_Row_layout* MovementSheet_Row_layout::create() {
    return engine::Node::create_initialised<MovementSheet_Row_layout>();
}

engine::Label* MovementSheet_Row_layout::getLabel_VS0() {
    return td_parts::text_label(m_pLabelVS0, this);
}

engine::Label* MovementSheet_Row_layout::getLabel_TableNum() {
    return td_parts::left_label(m_pLabelTableNum, this);
}

engine::Label* MovementSheet_Row_layout::getLabel_VS1() {
    return td_parts::text_label(m_pLabelVS1, this);
}

void MovementSheet_Row_layout::ImportData_and_CreateCell(int index, std::string first,
                                                         std::string second, std::string tableNum,
                                                         int ownTable) {
    const engine::Size s = get_content_size();
    // In 48ths of the width: the sides get 20 each and the table number the
    // 8 between them, since team and pair names are the long texts here.
    const float w = s.width / 48;
    const int table = Convert_bb::atoi(tableNum, 0);
    set_background_color_type(engine::BackgroundColorType::Solid);
    if (index < 1)
        set_background_color(getColor_ListTitleBack());
    else
        set_background_color(index % 2 == 1 ? getColor_OddLineBack() : getColor_EvenLineBack());

    // Without a table of its own (number 0) the terminal has no row to
    // mark: a row whose number does not read as one is not its table.
    const bool own = index >= 0 && ownTable > 0 && table == ownTable;
    const engine::Color4B side_colour = own ? getColor_OwnTable() : td_parts::kLabelGrey;
    struct Cell {
        engine::Label* label;
        const std::string* text;
        float from;
        float to;
        engine::Color4B colour;
    };
    const Cell cells[] = {
        {getLabel_VS0(), &first, 0, 20, side_colour},
        {getLabel_TableNum(), &tableNum, 20, 28, engine::Color4B(0, 96, 0, 255)},
        {getLabel_VS1(), &second, 28, 48, side_colour},
    };
    for (const Cell& c : cells) {
        c.label->set_string(*c.text);
        c.label->set_text_color(c.colour);
        const engine::Rect column(c.from * w, 0, (c.to - c.from) * w, s.height);
        RectFunc_ui::SetLabel_Pos_HAlign_new(c.label, column, 1);
        // Clear of the list's scroll bar at the right edge.
        RectFunc_ui::fit_label_width(c.label, 0.92f * column.width());
    }
}

}  // namespace MovementSheet_group
