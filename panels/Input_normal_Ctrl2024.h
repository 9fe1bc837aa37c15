#pragma once

#include <array>
#include <string>

#include "bridge/CBid_static.h"
#include "engine/base/Geometry.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"
#include "ui/Layout_absolute_InterceptTouch.h"

// The contract entry panel, for boards not bid on the tray: contract,
// double, declarer, opening lead and result, one step after the other. A
// chosen item moves up into the row of chosen items and the choices of the
// next step appear below it; the notes beside the board number name the
// step that is still missing. The selection of the boxes is the whole
// input: nothing else is kept, so what the players see is what is sent.
class Input_normal_Ctrl2024 : public Layout_absolute_InterceptTouch {
public:
    class RectFunc_InputContract_2024;

    static constexpr int kBtnSure = 11;
    // The contract boxes run through the bid codes, 1♣ to 7NT, and end
    // with pass for a board passed out.
    static constexpr int kFirstContract = CBid_static::kFirstBid;
    static constexpr int kPassedOut = CBid_static::kPass;
    static constexpr int kContractCount = kPassedOut - kFirstContract + 1;
    static constexpr int kResultCount = 14;

    static Input_normal_Ctrl2024* create();
    bool init() override;

    std::string getImageFileName_DlgBack() override { return "image/input_contract/back.png"; }
    virtual bool get_bWinTrickBridge() { return m_bWinTrickBridge; }
    virtual void set_bWinTrickBridge(bool v) { m_bWinTrickBridge = v; }
    virtual bool get_bMiniBridge() { return m_bMiniBridge; }
    virtual void set_bMiniBridge(bool v) { m_bMiniBridge = v; }

    void Show_InputContractCtrl_ExternalCall(engine::Rect rect, int boardNum, bool bWinTrickBridge,
                                             bool bMiniBridge);
    void OnClick_btn(int id);

    int get_iBoardNum();

    // --- the input, read back from the boxes ---------------------------
    int getContract_fromInput();
    int getDoubleValue_fromInput();
    int getDeclarer_fromInput();
    int getSuitID_lead_fromCheckBox();
    int getRank_lead_fromCheckBox();
    int getCard_lead_fromCheckBox();
    int getResult_fromCheckBox();

    // --- the steps -----------------------------------------------------
    void setRect_NotSeleted_Visible_contract(int keep);
    void setRect_NotSeleted_Visible_doubles(int keep);
    void setRect_NotSeleted_Visible_declarer(int keep);
    void set_NotSelected_LeadSuit_zeroRank(int suit);
    void setRect_Visible_LeadSuit();
    void set_NotSelected_LeadRank_CheckBox(int keep);
    void setRect_Visible_LeadRank_CheckBox();
    void setTitle_leadSuitCheckBox();
    void set_NotSelected_Result(int index);
    void setRect_Visible_Result();
    void setRect_Visible_SureBtn();
    void Update_LabelNotes();

    // --- widgets, made on first use and kept ---------------------------
    engine::Label* getLabel_BoardNum();
    engine::Label* getLabel_Notes();
    engine::CheckBox* getCheckBox_contract(int code);
    engine::Label* getLabel_contract(int code);
    engine::CheckBox* getCheckBox_double(int code);
    engine::CheckBox* getCheckBox_Declarer(int seat);
    engine::CheckBox* getCheckBox_lead_suit(int suit);
    engine::Label* getLabel_Suit_Rank(int suit);
    engine::CheckBox* getCheckBox_lead_Rank(int rank);
    engine::CheckBox* getCheckBox_Result(int index);
    engine::Label* getLabel_Result(int index);
    Button_bb* getBtn_SureSend();

    // The result that box `index` stands for under a contract of `level`:
    // make, then the overtricks, then the undertricks down to no trick at
    // all, so that no box can name a result that cannot happen.
    static int result_of_box(int level, int index);

protected:
    Input_normal_Ctrl2024() = default;
    friend class engine::Node;
    void describe(engine::NodeInfo& info) const override;

private:
    void onChangedSel_contract(engine::CheckBox* box);
    void onChangedSel_double(engine::CheckBox* box);
    void onChangedSel_Declarer(engine::CheckBox* box);
    void onChangedSel_lead_suit(engine::CheckBox* box);
    void onChangedSel_lead_Rank(engine::CheckBox* box);
    void onChangedSel_Result(engine::CheckBox* box);

    // The contract, double and declarer steps with nothing kept below them.
    void reset_below_declarer();
    void lay_out_lead_and_result();
    int language();
    engine::Rect client();

    bool m_bWinTrickBridge = false;
    bool m_bMiniBridge = false;
    engine::Ref<engine::Label> m_pLabelBoardNum;
    engine::Ref<engine::Label> m_pLabelNotes;
    std::array<engine::Ref<engine::CheckBox>, kContractCount> m_contracts;
    std::array<engine::Ref<engine::Label>, kContractCount> m_contractLabels;
    std::array<engine::Ref<engine::CheckBox>, 2> m_doubles;
    std::array<engine::Ref<engine::CheckBox>, 4> m_declarers;
    std::array<engine::Ref<engine::CheckBox>, 4> m_leadSuits;
    std::array<engine::Ref<engine::Label>, 4> m_leadSuitLabels;
    std::array<engine::Ref<engine::CheckBox>, 13> m_leadRanks;
    std::array<engine::Ref<engine::CheckBox>, kResultCount> m_results;
    std::array<engine::Ref<engine::Label>, kResultCount> m_resultLabels;
    engine::Ref<Button_bb> m_pBtnSure;
};
