#include "dialogs/History_Row_layout.h"

#include <cstdlib>

#include "dialogs/TdDialog_parts.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"

History_Row_layout* History_Row_layout::create() {
    return engine::Node::create_initialised<History_Row_layout>();
}

engine::Label* History_Row_layout::getLabel_BoardNum() {
    return td_parts::text_label(m_pLabelBoard, this);
}

engine::Label* History_Row_layout::getLabel_Contract() {
    return td_parts::left_label(m_pLabelContract, this);
}

engine::Label* History_Row_layout::getLabel_BaseScore_ns() {
    return td_parts::text_label(m_pLabelNs, this);
}

engine::Label* History_Row_layout::getLabel_BaseScore_ew() {
    return td_parts::text_label(m_pLabelEw, this);
}

void History_Row_layout::ImportData_and_CreateCell(int boardNum, std::string text, int baseScore) {
    const engine::Size s = get_content_size();
    const float w = s.width / 54;
    const float y = s.height / 2;
    set_background_color_type(engine::BackgroundColorType::Solid);
    if (boardNum < 1)
        set_background_color(getColor_ListTitleBack());
    else
        set_background_color(boardNum % 2 == 1 ? getColor_OddLineBack() : getColor_EvenLineBack());

    const bool heading = boardNum < 0;
    engine::Label* board = getLabel_BoardNum();
    board->set_string(heading ? td_parts::pick("牌号||No.||<其它>")
                              : Convert_bb::int_2_string(boardNum, true));
    board->set_position(4.5f * w, y);
    RectFunc_ui::fit_label_width(board, 9 * w);

    engine::Label* contract = getLabel_Contract();
    contract->set_string(text);
    contract->set_position(9 * w, y);
    RectFunc_ui::fit_label_width(contract, 25 * w);

    std::string ns;
    std::string ew;
    if (heading) {
        ns = "NS";
        ew = "EW";
    } else if (baseScore > 0) {
        ns = Convert_bb::int_2_string(baseScore, true);
    } else if (baseScore < 0) {
        // Written wide: the magnitude of the lowest int has no int.
        ew = Convert_bb::int_2_string(-static_cast<long long>(baseScore), true);
    }
    engine::Label* ns_label = getLabel_BaseScore_ns();
    ns_label->set_string(ns);
    ns_label->set_position(39 * w, y);
    RectFunc_ui::fit_label_width(ns_label, 10 * w);
    engine::Label* ew_label = getLabel_BaseScore_ew();
    ew_label->set_string(ew);
    ew_label->set_position(49 * w, y);
    RectFunc_ui::fit_label_width(ew_label, 10 * w);
}
