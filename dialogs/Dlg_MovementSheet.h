#pragma once

#include <string>

#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "dialogs/DailogBase_20220905.h"
#include "dialogs/RoundNum_scrollView.h"
#include "dialogs/Round_MovementSheet_ScrollView.h"
#include "engine/scene/Ref.h"

namespace MovementSheet_group {

// The movement sheet: the rounds on the left, the tables of the round shown
// on the right with this terminal's table marked. A round tap asks for that
// round and closes the viewer; the answer opens a fresh one.
class Dlg_MovementSheet : public DailogBase_20220905 {
public:
    static Dlg_MovementSheet* create();

    void Import_data_and_showDlg_MovementSheet1(int roundCount, int currentRound,
                                                std::string titles, int ownTable,
                                                Movement_Sheet_recorder_toPad* sheet);
    void ScrollView_OnClick_callback(int round);

    Round_MovementSheet_ScrollView* getRound_MovementSheet_ScrollView();
    RoundNum_scrollView* getRoundNum_scrollView();

protected:
    Dlg_MovementSheet() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_MovementSheet"; }

private:
    // Held as nodes: the scroll view's own release() hides the count's.
    engine::Ref<engine::Node> m_pTables;
    engine::Ref<engine::Node> m_pRounds;
};

}  // namespace MovementSheet_group
