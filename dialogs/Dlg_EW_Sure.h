#pragma once

#include <string>

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "net/CommMsg_kk.h"

// The East-West check of a board's input: the line about to be sent, turned
// to read from the West side. Only OK sends the prepared message.
class Dlg_EW_Sure : public DailogBase_20220905 {
public:
    static Dlg_EW_Sure* create();

    // `seat` colours the text: North-South red, East-West blue, anything
    // else black.
    void ShowWnd_Dlg_EW_Sure_this_(const CommMsg_kk& message, const std::string& text, int seat);
    // Sends the kept message; a message that could not be sent keeps the
    // dialog open, so the players can try again or cancel.
    bool OnOK() override;
    bool OnCancel() override { return true; }

    engine::Label* getLabel_Notes();
    const CommMsg_kk& message() const { return m_msg; }

protected:
    Dlg_EW_Sure() : m_msg(0) {}
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_EW_Sure"; }

private:
    CommMsg_kk m_msg;
    engine::Ref<engine::Label> m_pLabelNotes;
};
