#pragma once

#include <array>
#include <string>

#include "bridge/BidList_data_zr.h"
#include "engine/base/Geometry.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"
#include "ui/Layout_absolute_InterceptTouch.h"
#include "util/BB_CTime.h"

// The bid box: the player to call picks a level and a strain, or pass,
// double or redouble, ticks the alert box on boards with a screen, and
// sends. Only calls legal after the bidding so far are offered. The box
// never adds the call to the tray: the tray draws it when the server sends
// it back.
class Input_Tray_BidBox_BigWord : public Layout_absolute_InterceptTouch {
public:
    // The boxes of the calls that are not a level and a strain, and the
    // place of the alert box: they share their numbers with the levels
    // 1..7, since one row of boxes and one geometry serve them all.
    enum CallBox : int { kBoxPass = 8, kBoxDouble = 9, kBoxRedouble = 10, kBoxAlert = 11 };

    static Input_Tray_BidBox_BigWord* create();

    std::string getImageFileName_DlgBack() override { return "image/bidbox/bidbox_back.png"; }
    virtual bool get_bHaveScreen() const { return m_bHaveScreen; }
    virtual void set_bHaveScreen(bool v) { m_bHaveScreen = v; }
    virtual int get_iBoardNum() const { return m_iBoardNum; }
    virtual void set_iBoardNum(int v) { m_iBoardNum = v; }

    void ShowWnd_BidBox_BigWord(const BidList_data_zr& bids, int boardNum, bool bHaveScreen,
                                const engine::Rect& rect);
    void OnClick_btn(int id);

    char getBid_Selected();
    int getLevel_Selected();
    int getSuit_Selected();
    bool IsShow_LevelMore();

    // n = 1..7 levels, or a CallBox from kBoxPass to kBoxRedouble.
    engine::CheckBox* getCheckBox_Level(int n);
    engine::CheckBox* getCheckBox_more();
    engine::CheckBox* getCheckBox_Suit(int strain);
    engine::CheckBox* getCheckBox_Alert_();
    Button_bb* getBtn_SureSend_bidbox();

    float getHeight_btnLine();
    float getPadding_btn();
    engine::Rect getRect_btn_level(int slot);
    engine::Rect getRect_btn_suit(int strain);
    // type: a CallBox.
    engine::Rect getRect_btn_pass_x_xx_alert(int type);

    void onChangedSel_Level(engine::CheckBox* box);
    void onChangedSel_Suit(engine::CheckBox* box);
    void onChangedSel_LevelMore(engine::CheckBox* box);

    static constexpr int kBtnSend = 11;
    // A turn's call sent again within this many seconds is the same call.
    static constexpr int kSendGuardSeconds = 2;

protected:
    Input_Tray_BidBox_BigWord() = default;
    friend class engine::Node;
    void describe(engine::NodeInfo& info) const override;

private:
    engine::CheckBox* make_box(engine::Ref<engine::CheckBox>& slot, const std::string& off,
                               const std::string& on, int tag, int z, const std::string& name);
    void setRect_allBtn();
    void showLevelBtn_setRect_initSeleced();
    void showSuitBtn_initSeleced();
    void showBtn_OK_and_Alert();
    // The level of the lowest legal level-and-strain call, kBoxPass when
    // none.
    int lowest_level() const;

    BidList_data_zr m_bidList;
    int m_iBoardNum = 0;
    bool m_bHaveScreen = false;
    std::array<engine::Ref<engine::CheckBox>, kBoxRedouble + 1> m_pLevels;  // 0 unused
    engine::Ref<engine::CheckBox> m_pMore;
    std::array<engine::Ref<engine::CheckBox>, 5> m_pSuits;
    engine::Ref<engine::CheckBox> m_pAlert;
    engine::Ref<Button_bb> m_pBtnSend;
    // The last call sent: when, on which board, and at which turn (the
    // number of calls before it).
    BB_CTime m_timeLastSend;
    int m_iLastSendBoard = 0;
    int m_iLastSendTurn = -1;
    bool m_bLastSendSet = false;
};
