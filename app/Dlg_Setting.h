#pragma once

#include <string>

#include "dialogs/DailogBase_20220905.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"

// Server address, join code and recorder number, sent to the server as a
// join request. They become the terminal's own only when the server
// accepts them (answer 101).
class Dlg_Setting : public DailogBase_20220905 {
public:
    static Dlg_Setting* create();

    void ImportData_and_Visible_settingDlg(const std::string& serverAddress, int recorderNum,
                                           int languageCode);
    bool OnOK() override;
    void on_content_size_changed() override;

    engine::Label* getLabel_ServerIP_title1();
    engine::Label* getLabel_Password_Jion_title1();
    engine::Label* getLabel_RecorderNum_title1();
    engine::EditBox* getEditBox_ServerIP();
    engine::EditBox* getEditBox_Password_Jion();
    engine::EditBox* getEditBox_RecorderNum();

    // Dotted IPv4 ("192.0.2.7"): four numbers 0..255, nothing else.
    static bool is_dotted_ipv4(const std::string& text);

protected:
    Dlg_Setting() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_Setting"; }

private:
    engine::Label* make_title(engine::Ref<engine::Label>& slot);
    void layout_rows();

    engine::Ref<engine::Label> m_pLabelServerIP;
    engine::Ref<engine::Label> m_pLabelPasswordJion;
    engine::Ref<engine::Label> m_pLabelRecorderNum;
    engine::Ref<engine::EditBox> m_pEditServerIP;
    engine::Ref<engine::EditBox> m_pEditPasswordJion;
    engine::Ref<engine::EditBox> m_pEditRecorderNum;
};
