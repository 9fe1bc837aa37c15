#pragma once

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"

// Undo of the last call on the tray's board. Right after a call has come
// back from the server the players may take it back at once (fast undo);
// otherwise the TD's password goes with the request and the server judges.
class Dlg_Undo : public DailogBase_20220905 {
public:
    static Dlg_Undo* create();

    // Set while the last thing the tray saw was a call from the server;
    // cleared when a board is opened and after each undo that was sent.
    static bool m_bUndo_fast;

    void ImportData_and_ShowDlg_Undo(int boardNum);
    // Sends the undo. One that could not be sent keeps the dialog (and the
    // fast-undo mark) as they were, so that it can be sent again.
    bool OnOK() override;

    virtual int get_iBoardNum() const { return m_iBoardNum; }
    virtual void set_iBoardNum(int v) { m_iBoardNum = v; }

    engine::Label* getLabel_Title_Password();
    engine::EditBox* getEditBox_Password();

protected:
    Dlg_Undo() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_Undo"; }

private:
    engine::Ref<engine::Label> m_pLabelPassword;
    engine::Ref<engine::EditBox> m_pEditPassword;
    int m_iBoardNum = 0;
};
