#pragma once

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"

// Calls the tournament director to the table. The dialog itself is the
// confirmation: OK sends the call, cancel sends nothing. No code is asked
// for, since a code shown on the screen and then not checked would only
// suggest a check that does not exist.
class Dlg_CallReferee : public DailogBase_20220905 {
public:
    static Dlg_CallReferee* create();

    void ImportData_and_ShowDlg_CallReferee();
    bool OnOK() override;

    engine::Label* getLabel_NotesText1();

protected:
    Dlg_CallReferee() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_CallReferee"; }

private:
    engine::Ref<engine::Label> m_pLabelNotes;
};
