#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "ui/Layout_absolute.h"

namespace MovementSheet_group {

// One table of a round on the movement sheet: the first side, the table
// number and the second side; the heading row has an index below 1, and the
// terminal's own table is written in another colour.
class MovementSheet_Row_layout : public Layout_absolute {
public:
    static MovementSheet_Row_layout* create();

    static engine::Color3B getColor_ListTitleBack() { return engine::Color3B(255, 176, 116); }
    static engine::Color3B getColor_OddLineBack() { return engine::Color3B(255, 255, 240); }
    static engine::Color3B getColor_EvenLineBack() { return engine::Color3B(232, 232, 216); }
    static engine::Color4B getColor_OwnTable() { return engine::Color4B(255, 192, 0, 255); }

    void ImportData_and_CreateCell(int index, std::string first, std::string second,
                                   std::string tableNum, int ownTable);

    engine::Label* getLabel_VS0();
    engine::Label* getLabel_TableNum();
    engine::Label* getLabel_VS1();

protected:
    MovementSheet_Row_layout() = default;
    friend class engine::Node;

private:
    engine::Ref<engine::Label> m_pLabelVS0;
    engine::Ref<engine::Label> m_pLabelTableNum;
    engine::Ref<engine::Label> m_pLabelVS1;
};

}  // namespace MovementSheet_group
