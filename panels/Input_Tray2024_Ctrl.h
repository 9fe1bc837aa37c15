#pragma once

#include <array>
#include <string>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "engine/base/Geometry.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Ref.h"
#include "panels/Button_BidCard_inTray.h"
#include "panels/Input_Tray_BidBox_BigWord.h"
#include "panels/Layout_SeatTitle.h"
#include "ui/Button_bb.h"
#include "ui/Layout_absolute_InterceptTouch.h"
#include "util/ArrayNum_bb.h"

// The bidding tray: the four seats around a table, the calls made so far
// as cards in front of the seats, the Bid button in front of the player to
// call, the "I Saw Alert" buttons, and below the tray the opening lead, the
// result and OK. Four players share the tablet, so whatever one seat must
// read is turned towards that seat.
//
// The tray never adds a call or an alert by itself: it draws what the
// server sends back (ReceiveBid_Tray, Receive_Alert_pd).
class Input_Tray2024_Ctrl : public Layout_absolute_InterceptTouch {
public:
    // The tray's geometry, all from the rectangle passed in; nothing is
    // stored.
    class RectFunc_Tray_2024 {
    public:
        static engine::Rect calcRect_inputZone(const engine::Rect& r);
        static engine::Rect calcRect_tray(const engine::Rect& r, bool ended);
        static float seat_thickness(const engine::Rect& tray, bool ended);
        static engine::Rect calcRect_Seat(const engine::Rect& tray, int seat, bool ended);
        static engine::Rect calcRect_BidCard_2022(const engine::Rect& tray, int seat, int index,
                                                  int count, engine::Size cardSize, bool ended);
        static engine::Point calcPos_Btn_CallBidBox(const engine::Rect& tray, int buttonHeight,
                                                    int seat, bool ended);
        static engine::Rect calcRect_zone_OpenningResultOK(const engine::Rect& client);
        static engine::Rect calcRect_Title_OpenningLead(const engine::Rect& client);
        static engine::Rect calcRect_btnSuit_OpenningLead(const engine::Rect& client, int suit);
        static engine::Rect calcRect_Openning_rank(const engine::Rect& client, int rank);
        static engine::Rect calcRect_btn_Result_(const engine::Rect& client, int index);
        static engine::Rect calcRect_Btn_Sure(const engine::Rect& client);
    };

    enum BtnId {
        kBtnSendOK = 7,
        kBtnCallBidBox = 11,
        kBtnHideTray = 15,
        kBtnSawAlertN = 60,  // + seat
    };

    static Input_Tray2024_Ctrl* create();
    // The pictures the tray's first opening loads (its frame, seats, lead
    // and result rows, bid box), in the order it asks for them: decoded
    // ahead, the first opening costs no more than a later one. The call
    // cards are decoded only once the tray is open (call_card_pictures):
    // they would be held on the main screen for nothing, and memory there
    // is tight.
    static std::vector<std::string> first_opening_pictures();
    // The call cards' pictures and their alert marks, which the calls on
    // an open tray ask for.
    static std::vector<std::string> call_card_pictures();
    // The picture of a call's card: a strain's (0 to 4), pass (35), double
    // (36) or redouble (37).
    static std::string call_card_picture(int kind);

    std::string getImageFileName_DlgBack() override { return "image/tray_back.png"; }
    virtual bool get_bHaveScreen() const { return m_bHaveScreen; }
    virtual void set_bHaveScreen(bool v) { m_bHaveScreen = v; }

    // Turn that makes a text read upright for the player at `seat`; 0 for
    // anything that is not a seat.
    static float rotation_facing(int seat);
    // Whether an answer's call code names a call (32..69), read before it
    // is narrowed to one byte.
    static bool is_call_code(int code);
    // The main scene's language code, 0 Chinese before there is one.
    static int language();

    // --- called by the main scene ---------------------------------------
    void ShowWnd_Tray_ExternalCall(const engine::Rect& rect, int boardNum, int vul,
                                   const BidList_data_zr& bids, bool bHaveScreen);
    // False (and nothing changed) when the call cannot follow the bidding
    // on the tray: the bidding has ended or the code is no call.
    bool ReceiveBid_Tray(char bid, bool alert);
    // False (and nothing changed) for a seat outside 0..3.
    bool Receive_Alert_pd(int seat);
    int get_iBoardNum() const;
    // A strip along the bottom edge where a control of the main scene lies
    // above the tray (the menu button): the tray's contents stay above it,
    // so that nothing of the tray is hidden under that control.
    void set_reserved_bottom(float height) { m_fReservedBottom = height; }
    // The panel less that strip: what the tray lays itself out in.
    engine::Rect layout_area() const;
    const BidList_data_zr& bid_list() const { return m_bidList; }

    // --- the players' taps ----------------------------------------------
    void OnClick_btn(int id);
    void OnClick_Bid_onTray(int seat);
    void onChangedSel_Openning_suit(engine::CheckBox* box);
    void onChangedSel_Openning_Rank(engine::CheckBox* box);
    void onChangedSel_Result(engine::CheckBox* box);
    void onChangedSel_TableScreen(engine::CheckBox*) {}
    void AnimationFinished_OutCard();
    void AnimationFinished_Openning();

    bool IsOn_TheSouthwestSide() const;
    // The seat to call, -1 once the bidding has ended or when the board
    // number gives no dealer (then no seat is ever to call).
    int seat_to_call() const;
    void Build_send_Msg_Alert_fromPD(int seat);
    const ArrayNum_bb<int>& seats_alert_self() const { return m_seatsAlert_self; }
    const ArrayNum_bb<int>& seats_alert_pd() const { return m_seatsAlert_pd; }

    // --- layout ----------------------------------------------------------
    void Show_Tray_BidList();
    engine::Rect calcRect_ThisTray() const;
    Button_BidCard_inTray* getBtn_bidCard_new(int index, char bid);
    const std::vector<engine::Ref<Button_BidCard_inTray>>& bid_cards() const { return m_vecCards; }
    void BidBtn_byTray_setPosSizeRotation_etc(const engine::Rect& tray,
                                              Button_BidCard_inTray* card);
    void BidBtn_byTray_setPosSizeRotation_etc_bySeat2022(
        const engine::Rect& tray, int seat, const std::vector<Button_BidCard_inTray*>& row,
        Button_BidCard_inTray* card);
    void setRect_Btns_Alert_all();
    void setRect_Btns_Alert(int seat);
    void FlatAlert_toBidCard_inView();

    // --- lead, result, OK -------------------------------------------------
    char getCard_lead_fromCheckBox();
    int getSuitID_lead_fromCheckBox();
    int getRank_lead_fromCheckBox();
    int getResult_fromCheckBox();

    // --- widgets -----------------------------------------------------------
    Input_Tray_BidBox_BigWord* getInput_Tray_BidBox_BigWord();
    Layout_SeatTitle* getLayout_SeatTitle_north();
    Layout_SeatTitle* getLayout_SeatTitle_south();
    Layout_SeatTitle* getLayout_SeatTitle_east();
    Layout_SeatTitle* getLayout_SeatTitle_west();
    Layout_SeatTitle* getLayout_SeatTitle(int seat);
    engine::CheckBox* getCheckBox_TableScreen();
    Button_bb* getBtn_Send_OK();
    Button_bb* getBtn_CallBidBox_();
    Button_bb* getBtn_HideTray_();
    Button_bb* getBtn_SawTheAlert_SeatN();
    Button_bb* getBtn_SawTheAlert_SeatE();
    Button_bb* getBtn_SawTheAlert_SeatS();
    Button_bb* getBtn_SawTheAlert_SeatW();
    Button_bb* getBtn_SawTheAlert_Seat(int seat);
    engine::CheckBox* getCheckBox_Openning_suit(int suit);
    engine::CheckBox* getCheckBox_Openning_Rank(int rank);
    engine::CheckBox* getCheckBox_Result_(int index);
    engine::Label* getLabel_Openning_suit(int suit);
    engine::Label* getLabel_Result_(int index);
    engine::Label* getLabel_BoardNum();
    engine::Label* getLabel_Title_OpenningLead();
    engine::Label* getLabel_Title_Result();
    engine::Label* getLabel_LeadArrow();
    // What was played, on the cover while the result is chosen: contract,
    // declarer and lead, the suits in their colours.
    engine::LayerColor* getLayer_PlayedSummary();
    // Where the lead area would be, on a board passed out.
    engine::Label* getLabel_PassedOut();

    void describe(engine::NodeInfo& info) const override;

protected:
    Input_Tray2024_Ctrl() = default;
    friend class engine::Node;

private:
    Button_bb* make_button(engine::Ref<Button_bb>& slot, int tag);
    engine::Label* make_label(engine::Ref<engine::Label>& slot, float size, int z);
    bool ended() const { return m_bidList.IsEnd_Biding(); }
    int declarer_seat() const;
    bool seat_in_alerts(int seat) const;

    // Lead and result (Input_Tray2024_Ctrl_lead.cpp).
    void update_lead_suits();
    void update_lead_ranks();
    void update_suit_texts();
    void update_result();
    void update_send_ok();
    void restart_lead();
    void show_played_summary();
    // After the lead suit changed: the ranks afresh, then what follows.
    void lead_suit_changed();
    void send_lead_and_result();

    engine::Ref<engine::Label> m_pLabelBoard;
    BidList_data_zr m_bidList;
    ArrayNum_bb<int> m_seatsAlert_self;
    ArrayNum_bb<int> m_seatsAlert_pd;
    bool m_bHaveScreen = false;
    float m_fReservedBottom = 0;

    engine::Ref<Input_Tray_BidBox_BigWord> m_pBidBox;
    std::array<engine::Ref<Layout_SeatTitle>, 4> m_pSeatTitles;
    engine::Ref<engine::CheckBox> m_pTableScreen;
    std::vector<engine::Ref<Button_BidCard_inTray>> m_vecCards;
    engine::Ref<Button_bb> m_pBtnSendOK;
    engine::Ref<Button_bb> m_pBtnCallBidBox;
    engine::Ref<Button_bb> m_pBtnHideTray;
    std::array<engine::Ref<Button_bb>, 4> m_pBtnSawAlert;
    std::array<engine::Ref<engine::CheckBox>, 4> m_pLeadSuits;
    std::array<engine::Ref<engine::CheckBox>, 15> m_pLeadRanks;  // 2..14 used
    std::array<engine::Ref<engine::CheckBox>, 14> m_pResults;
    std::array<engine::Ref<engine::Label>, 4> m_pLeadSuitLabels;
    std::array<engine::Ref<engine::Label>, 14> m_pResultLabels;
    engine::Ref<engine::Label> m_pLabelLeadTitle;
    engine::Ref<engine::Label> m_pLabelResultTitle;
    engine::Ref<engine::Label> m_pLabelLeadArrow;
    engine::Ref<engine::LayerColor> m_pPlayed;
    engine::Ref<engine::Label> m_pLabelPassedOut;
};
