#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "ui/Layout_absolute.h"

// One line of the history check: board, contract and result, and the score
// in the North-South or the East-West column. The heading row has a board
// number below 1.
class History_Row_layout : public Layout_absolute {
public:
    static History_Row_layout* create();

    static engine::Color3B getColor_ListTitleBack() { return engine::Color3B(255, 176, 116); }
    static engine::Color3B getColor_OddLineBack() { return engine::Color3B(255, 255, 240); }
    static engine::Color3B getColor_EvenLineBack() { return engine::Color3B(232, 232, 216); }

    void ImportData_and_CreateCell(int boardNum, std::string text, int baseScore);

    engine::Label* getLabel_BoardNum();
    engine::Label* getLabel_Contract();
    engine::Label* getLabel_BaseScore_ns();
    engine::Label* getLabel_BaseScore_ew();

protected:
    History_Row_layout() = default;
    friend class engine::Node;

private:
    engine::Ref<engine::Label> m_pLabelBoard;
    engine::Ref<engine::Label> m_pLabelContract;
    engine::Ref<engine::Label> m_pLabelNs;
    engine::Ref<engine::Label> m_pLabelEw;
};
