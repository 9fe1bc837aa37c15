#pragma once

#include <string>

#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "engine/base/Geometry.h"
#include "engine/scene/ScrollView.h"

namespace MovementSheet_group {

// The tables of one round: a heading row from the server's column titles,
// then one row per table.
class Round_MovementSheet_ScrollView : public engine::ScrollView,
                                       public engine::ScrollViewDelegate {
public:
    // Tables shown at most; more than any event seats.
    static constexpr int kMaxTables = 200;

    static Round_MovementSheet_ScrollView* create();
    bool init() override;

    void ImportData_Round_MovementSheet(std::string titles, Movement_Sheet_recorder_toPad* sheet,
                                        int ownTable);
    void AddRowOne(int index, std::string first, std::string second, std::string tableNum,
                   int ownTable, engine::Size size, float top);

protected:
    Round_MovementSheet_ScrollView() = default;
    friend class engine::Node;
};

}  // namespace MovementSheet_group
