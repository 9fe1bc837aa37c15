#pragma once

#include <string>

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "net/CommMsg_kk.h"

// A yes-or-no question before a prepared request goes to the server (the
// alert of a partner's call), turned to face the player who must answer.
class Dlg_SendMsg_toServer : public DailogBase_20220905 {
public:
    static Dlg_SendMsg_toServer* create();

    void ImportData_and_Show_Dlg_SendMsg_toServer(const std::string& title, const std::string& text,
                                                  CommMsg_kk* msg, int seat);
    // Sends the prepared request. One that could not be sent keeps the
    // dialog open: the players have been told and may try again or cancel.
    bool OnOK() override;

    engine::Label* getLabel_NotesText();
    const CommMsg_kk& message() const { return m_msg; }

protected:
    Dlg_SendMsg_toServer() : m_msg(0) {}
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_SendMsg_toServer"; }

private:
    CommMsg_kk m_msg;
    engine::Ref<engine::Label> m_pLabelNotes;
};
