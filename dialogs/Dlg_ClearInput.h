#pragma once

#include <vector>

#include "bridge/BoardNumList_toPad.h"
#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "util/IntArray_bb.h"

// Clears the input of the boards the players tick (optionally their bids
// too), or cancels them as timed out; guarded by the TD password, which the
// server judges.
class Dlg_ClearInput : public DailogBase_20220905 {
public:
    // Boards offered at most: the main screen shows no more either, and a
    // faulty list cannot fill the dialog with boxes too small to tick.
    static constexpr int kMaxBoards = 64;

    static Dlg_ClearInput* create();

    virtual bool get_bCancelTimeoutBoard() const { return m_bCancelTimeoutBoard; }
    virtual void set_bCancelTimeoutBoard(bool cancel) { m_bCancelTimeoutBoard = cancel; }

    void ImportData_and_ShowDlg_ClearInput(BoardNumList_toPad list, bool bCancelTimeoutBoard);
    void BuildButton_BoardNums_2023(BoardNumList_toPad list, engine::Rect area);
    IntArray_bb getBoardNums_selected();
    engine::CheckBox* getCheckBox_ClearBidList(std::string text);
    engine::Label* getLabel_Title_Password();
    engine::EditBox* getEditBox_Password();
    const std::vector<engine::Ref<engine::CheckBox>>& board_boxes() const {
        return m_vecBoardBoxes;
    }

    // Ticking changes nothing until OK reads the boxes.
    void onChangedSel_ClearBidList(engine::CheckBox*, engine::CheckBoxEvent) {}
    void onChangedSel_BoardNum(engine::CheckBox*, engine::CheckBoxEvent) {}

    bool OnOK() override;
    bool OnCancel() override;

protected:
    Dlg_ClearInput() = default;
    friend class engine::Node;
    void on_exit() override;
    const char* dialog_type() const override { return "Dlg_ClearInput"; }

private:
    bool m_bCancelTimeoutBoard = false;
    engine::Ref<engine::Label> m_pLabelPassword;
    engine::Ref<engine::EditBox> m_pEditPassword;
    engine::Ref<engine::CheckBox> m_pCheckClearBids;
    engine::Ref<engine::Label> m_pLabelClearBids;
    std::vector<engine::Ref<engine::CheckBox>> m_vecBoardBoxes;
};
