#pragma once

#include <array>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"
#include "ui/Layout_absolute_InterceptTouch.h"

// The tricks entry panel, for boards played in tricks mode: the declarer
// (usually given by the server), the strain and the tricks the declarer's
// side won. Each step appears once the one before it is chosen; beside the
// board number a line names what is missing and two lines show the
// server's point counts of the two sides. The selection of the boxes is
// the whole input.
class Input_WinTrick_Ctrl : public Layout_absolute_InterceptTouch {
public:
    class RectFunc_WinTrick;

    static constexpr int kBtnSure = 11;
    static constexpr int kTricksCount = 14;

    static Input_WinTrick_Ctrl* create();
    bool init() override;

    std::string getImageFileName_DlgBack() override { return "image/input_contract/back.png"; }
    virtual int get_iDeclarer_fromServer() { return m_iDeclarer_fromServer; }
    virtual void set_iDeclarer_fromServer(int v) { m_iDeclarer_fromServer = v; }

    void Show_Input_WinTrick_Ctrl_ExternalCall(engine::Rect rect, int boardNum,
                                               int declarerFromServer, std::string notesNS,
                                               std::string notesEW);
    void OnClick_btn(int id);

    int get_iBoardNum();
    int getDeclarer_fromInput();
    int getSuitID_Contract_fromInput();
    int getResult_fromCheckBox();

    void setRect_NotSeleted_Visible_declarer(int keep);
    void setRect_NotSeleted_Visible_SuitID_contract(int keep);
    void setRect_NotSeleted_Visible_Result(int keep);
    void setRect_Visible_SureBtn();
    void Update_LabelNotes();

    engine::Label* getLabel_BoardNum();
    engine::Label* getLabel_Notes_();
    engine::Label* getLabel_Notes_HCP_NS();
    engine::Label* getLabel_Notes_HCP_EW();
    engine::CheckBox* getCheckBox_Declarer(int seat);
    engine::CheckBox* getCheckBox_SuitID_contract(int strain);
    engine::CheckBox* getCheckBox_Result_winTrick(int tricks);
    engine::Label* getLabel_Result(int tricks);
    Button_bb* getBtn_SureSend();

protected:
    Input_WinTrick_Ctrl() = default;
    friend class engine::Node;
    void describe(engine::NodeInfo& info) const override;

private:
    void onChangedSel_Declarer(engine::CheckBox* box);
    void onChangedSel_SuitID_contract(engine::CheckBox* box);
    void onChangedSel_Result(engine::CheckBox* box);

    engine::Label* make_title_label(engine::Ref<engine::Label>& slot, const char* text,
                                    float fontSize, int z);
    // Fits a title label into the title, right of where it starts.
    void fit_to_title(engine::Label* label);
    int language();

    int m_iDeclarer_fromServer = -1;
    engine::Ref<engine::Label> m_pLabelBoardNum;
    engine::Ref<engine::Label> m_pLabelNotes;
    engine::Ref<engine::Label> m_pLabelNotesNS;
    engine::Ref<engine::Label> m_pLabelNotesEW;
    std::array<engine::Ref<engine::CheckBox>, 4> m_declarers;
    std::array<engine::Ref<engine::CheckBox>, 5> m_strains;
    std::array<engine::Ref<engine::CheckBox>, kTricksCount> m_tricks;
    std::array<engine::Ref<engine::Label>, kTricksCount> m_tricksLabels;
    engine::Ref<Button_bb> m_pBtnSure;
};
