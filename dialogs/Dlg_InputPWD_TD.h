#pragma once

#include <string>

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Ref.h"
#include "net/CommMsg_kk.h"

// Asks for the TD password before a prepared request goes out (the
// re-check of the history). OK adds the password to a copy of the request
// and sends it; the password is gone once the dialog closes.
class Dlg_InputPWD_TD : public DailogBase_20220905 {
public:
    static Dlg_InputPWD_TD* create();

    void ImportData_and_ShowDlg_Dlg_InputPWD(CommMsg_kk msg, std::string title);
    // Refuses a password shorter than two bytes; otherwise sends. A request
    // that could not be sent keeps the dialog open for another try.
    bool OnOK() override;
    bool OnCancel() override;

    engine::EditBox* getEditBox_Password();
    const CommMsg_kk& prepared_request() const { return m_msg; }

protected:
    Dlg_InputPWD_TD() : m_msg(0) {}
    friend class engine::Node;
    void on_exit() override;
    const char* dialog_type() const override { return "Dlg_InputPWD_TD"; }

private:
    engine::Ref<engine::EditBox> m_pEditPassword;
    CommMsg_kk m_msg;
};
