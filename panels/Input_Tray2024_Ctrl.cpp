// The tray's widgets and what the players and the server do to it: opening
// a board, a call coming back from the server, the alerts and the buttons.
#include "panels/Input_Tray2024_Ctrl.h"

#include <algorithm>

#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"
#include "dialogs/Dlg_SendMsg_toServer.h"
#include "dialogs/MainScene_host.h"
#include "dialogs/MessageBox_20181012.h"
#include "engine/scene/Action.h"
#include "engine/scene/NodeInfo.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

namespace {

// Builds the tray's widgets when first asked for and reacts to a board being opened, to the
// server's calls and alerts, and to taps. ShowWnd_Tray_ExternalCall comes first: it fills the
// board label, the bidding and the two alert lists that the rest reads. A tap on Bid opens the bid
// box and a tap on a card leads to a confirmation dialog, but the bidding itself grows in
// ReceiveBid_Tray, whose card animation ends by laying the tray out again. While either alert list
// holds a seat, Bid is refused until an "I Saw Alert" button has cleared it.
constexpr const char* kAlertPending = "提醒状态,不能叫牌.||Alert status, Cannot bid.||<其它>";
// The language variants stand in one string, divided by "||"; pickupText_byLag gets the whole
// string and the language code, so a new text must keep the same order of variants.
constexpr const char* kSideSouthWest =
    "推盘在西南侧, 不能提醒西/南的叫品||The tray is on the south-west side: West's and South's "
    "calls cannot be alerted here.||<其它>";
constexpr const char* kSideNorthEast =
    "推盘在东北侧, 不能提醒东/北的叫品||The tray is on the north-east side: East's and North's "
    "calls cannot be alerted here.||<其它>";
constexpr const char* kConfirmTitle = "请确认||Please confirm||<其它>";
constexpr const char* kConfirmText = "你要 对同伴的叫品 做出提醒么?||Alert to PD bid?||<其它>";

// False for East and West but also for -1, so a caller that must tell "no seat" apart has to check
// the range first.
bool north_south(int seat) {
    return seat == 0 || seat == 2;
}

// Four people share the tablet: a note meant for one of them is turned to
// read upright from that seat. The notes box just opened is the newest one
// in the scene.
void show_note_facing(const std::string& text, int seat) {
    MainScene_host* host = MainScene_host::get();
    if (host == nullptr) return;
    host->ShowToast_wy(text);
    engine::Node* scene = host->scene_node();
    if (scene == nullptr) return;
    const std::vector<engine::Node*>& children = scene->get_children();
    // Walking backwards meets the newest child first, and the return after the first hit leaves
    // older notes turned as they were.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* box = dynamic_cast<MessageBox_20181012*>(*it)) {
            box->set_rotation(Input_Tray2024_Ctrl::rotation_facing(seat));
            return;
        }
    }
}

}  // namespace

Input_Tray2024_Ctrl* Input_Tray2024_Ctrl::create() {
    return engine::Node::create_initialised<Input_Tray2024_Ctrl>();
}

std::vector<std::string> Input_Tray2024_Ctrl::first_opening_pictures() {
    std::vector<std::string> names{
        "image/dlgback_mask.png", "image/tray_back.png", "image/bidbox_big/TableScreen.png",
        "image/seat_back_novul_noframe.png", "image/seat_back_vul_noframe.png"};
    for (int suit = 0; suit < 4; ++suit)
        for (const char* state : {"_off.png", "_on.png"})
            names.push_back("image/lead/suit_" + std::to_string(suit) + state);
    // Ranks add their "_off" picture only, unlike the suits, levels and strains, which add a pair:
    // 13 names here against 8 for the four suits.
    for (int rank = 2; rank <= 14; ++rank)
        names.push_back("image/lead/rank_" + std::to_string(rank) + "_off.png");
    names.insert(names.end(), {"image/zr_checkbox_off.png", "image/zr_checkbox_on.png",
                               "image/bidbox/bidbox_back.png"});
    // Level 0 is asked for last, after 10, which keeps the list in loading order. These eleven
    // levels add 22 names.
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0})
        for (const char* state : {"_off.png", "_on.png"})
            names.push_back("image/bidbox_big/level_" + std::to_string(level) + state);
    for (int strain = 0; strain < 5; ++strain)
        for (const char* state : {"_off.png", "_on.png"})
            names.push_back("image/bidbox_big/suit_" + std::to_string(strain) + state);
    names.insert(names.end(), {"image/bidbox_big/alert_off.png", "image/bidbox_big/alert_on.png"});
    return names;
}

std::string Input_Tray2024_Ctrl::call_card_picture(int kind) {
    return "image/bidbox/tray_bidlist_suit_" + std::to_string(kind) + ".png";
}

std::vector<std::string> Input_Tray2024_Ctrl::call_card_pictures() {
    std::vector<std::string> names;
    // The names come from call_card_picture, which getBtn_bidCard_new also uses, so the pictures
    // loaded ahead are the ones that the cards ask for.
    for (int kind : {0, 1, 2, 3, 4, 35, 36, 37}) names.push_back(call_card_picture(kind));
    names.insert(names.end(),
                 {"image/bidbox/alert_byTray_self.png", "image/bidbox/alert_byTray_pd.png"});
    return names;
}

// South reads an unturned text; the others are counted from there, so North is at 180. Cards are
// turned by card_rotation instead, which is half a turn away from this for every seat.
float Input_Tray2024_Ctrl::rotation_facing(int seat) {
    switch (seat) {
        case 0:
            return 180;
        case 1:
            return 270;
        case 3:
            return 90;
        default:
            return 0;
    }
}

int Input_Tray2024_Ctrl::language() {
    MainScene_host* host = MainScene_host::get();
    return host != nullptr ? host->getLanguageCode_zr() : 0;
}

bool Input_Tray2024_Ctrl::is_call_code(int code) {
    return code >= CBid_static::kFirstBid && code <= CBid_static::kRedouble;
}

void Input_Tray2024_Ctrl::describe(engine::NodeInfo& info) const {
    // The base fills the record first; the type is set after it so that this class's name is the
    // one that stays.
    Layout_absolute_InterceptTouch::describe(info);
    info.type = "Input_Tray2024_Ctrl";
}

// --- widgets ----------------------------------------------------------------

Button_bb* Input_Tray2024_Ctrl::make_button(engine::Ref<Button_bb>& slot, int tag) {
    // The slot is passed by reference and filled once, so later calls return the same button and
    // their tag has no effect. The buttons made here share OnClick_btn, which tells them apart by
    // the tag; a new one therefore needs a tag of its own, outside 60 to 63.
    if (!slot) {
        slot = Button_bb::CreateButton_20190721("image/button_back_blue.png", "<", tag, this,
                                                [this](int id) { OnClick_btn(id); });
    }
    return slot.get();
}

engine::Label* Input_Tray2024_Ctrl::make_label(engine::Ref<engine::Label>& slot, float size,
                                               int z) {
    // Size and z count only when the label is made. A later call with other values returns the
    // existing label unchanged.
    if (!slot) {
        slot = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(), size);
        slot->set_text_color(engine::Color4B(216, 226, 228, 255));
        add_child(slot.get(), z);
    }
    return slot.get();
}

engine::Label* Input_Tray2024_Ctrl::getLabel_BoardNum() {
    if (!m_pLabelBoard) {
        // A tenth of the screen's width, so 128 on a screen 1280 wide; the lower bound of 1 keeps
        // the font size positive when the width is still zero.
        const float size = std::max(1.0f, PublicFunc_ui::getcalcRect_Screen().width() / 10);
        m_pLabelBoard = engine::Label::create("Board Num", PublicFunc_ui::getFontName_wy(), size);
        m_pLabelBoard->set_underline(true);
        add_child(m_pLabelBoard.get(), 100);
    }
    return m_pLabelBoard.get();
}

engine::Label* Input_Tray2024_Ctrl::getLabel_Title_OpenningLead() {
    return make_label(m_pLabelLeadTitle, PublicFunc_ui::getcalc_FontSize_Button(), 1);
}
engine::Label* Input_Tray2024_Ctrl::getLabel_Title_Result() {
    return make_label(m_pLabelResultTitle, PublicFunc_ui::getcalc_FontSize_Button(), 1);
}
engine::Label* Input_Tray2024_Ctrl::getLabel_LeadArrow() {
    return make_label(m_pLabelLeadArrow, PublicFunc_ui::getcalc_FontSize_Button(), 1);
}

Input_Tray_BidBox_BigWord* Input_Tray2024_Ctrl::getInput_Tray_BidBox_BigWord() {
    if (!m_pBidBox) {
        m_pBidBox = Input_Tray_BidBox_BigWord::create();
        // A failed creation leaves the slot empty, so the next call tries again. Callers have to
        // be ready for null.
        if (!m_pBidBox) return nullptr;
        // Hidden from the start, because ReceiveBid_Tray also comes through this getter just to
        // close the box and must not make one appear.
        m_pBidBox->set_visible(false);
        // 4300 lies above the Bid button (3999), the cover (4000) and the "I Saw Alert" buttons
        // (4298), so an open bid box is drawn over them.
        add_child(m_pBidBox.get(), 4300);
    }
    return m_pBidBox.get();
}

Layout_SeatTitle* Input_Tray2024_Ctrl::getLayout_SeatTitle(int seat) {
    if (seat < 0 || seat > 3) return nullptr;
    engine::Ref<Layout_SeatTitle>& slot = m_pSeatTitles[static_cast<std::size_t>(seat)];
    if (!slot) {
        slot = Layout_SeatTitle::create();
        if (!slot) return nullptr;
        add_child(slot.get(), 2);
    }
    return slot.get();
}
Layout_SeatTitle* Input_Tray2024_Ctrl::getLayout_SeatTitle_north() {
    return getLayout_SeatTitle(0);
}
Layout_SeatTitle* Input_Tray2024_Ctrl::getLayout_SeatTitle_east() {
    return getLayout_SeatTitle(1);
}
Layout_SeatTitle* Input_Tray2024_Ctrl::getLayout_SeatTitle_south() {
    return getLayout_SeatTitle(2);
}
Layout_SeatTitle* Input_Tray2024_Ctrl::getLayout_SeatTitle_west() {
    return getLayout_SeatTitle(3);
}

engine::CheckBox* Input_Tray2024_Ctrl::getCheckBox_TableScreen() {
    if (!m_pTableScreen) {
        m_pTableScreen = engine::CheckBox::create("image/bidbox_big/TableScreen.png",
                                                  "image/bidbox_big/TableScreen.png");
        if (!m_pTableScreen) return nullptr;
        m_pTableScreen->set_tag(11);
        // A picture of the screen, not a control: taps go through it.
        m_pTableScreen->set_touch_enabled(false);
        add_child(m_pTableScreen.get(), 11, 11);
    }
    return m_pTableScreen.get();
}

Button_bb* Input_Tray2024_Ctrl::getBtn_Send_OK() {
    return make_button(m_pBtnSendOK, kBtnSendOK);
}
Button_bb* Input_Tray2024_Ctrl::getBtn_CallBidBox_() {
    Button_bb* b = make_button(m_pBtnCallBidBox, kBtnCallBidBox);
    return b;
}
Button_bb* Input_Tray2024_Ctrl::getBtn_HideTray_() {
    return make_button(m_pBtnHideTray, kBtnHideTray);
}

Button_bb* Input_Tray2024_Ctrl::getBtn_SawTheAlert_Seat(int seat) {
    if (seat < 0 || seat > 3) return nullptr;
    // Must be read before make_button fills the slot. It limits the first styling to a new button;
    // without it each call of this getter would hide a button that setRect_Btns_Alert had shown.
    const bool made = static_cast<bool>(m_pBtnSawAlert[static_cast<std::size_t>(seat)]);
    Button_bb* b =
        make_button(m_pBtnSawAlert[static_cast<std::size_t>(seat)], kBtnSawAlertN + seat);
    if (b != nullptr && !made) {
        b->set_title_color(engine::Color4B(64, 64, 64, 255));
        b->set_visible(false);
    }
    return b;
}
Button_bb* Input_Tray2024_Ctrl::getBtn_SawTheAlert_SeatN() {
    return getBtn_SawTheAlert_Seat(0);
}
Button_bb* Input_Tray2024_Ctrl::getBtn_SawTheAlert_SeatE() {
    return getBtn_SawTheAlert_Seat(1);
}
Button_bb* Input_Tray2024_Ctrl::getBtn_SawTheAlert_SeatS() {
    return getBtn_SawTheAlert_Seat(2);
}
Button_bb* Input_Tray2024_Ctrl::getBtn_SawTheAlert_SeatW() {
    return getBtn_SawTheAlert_Seat(3);
}

int Input_Tray2024_Ctrl::get_iBoardNum() const {
    if (!m_pLabelBoard) return 0;
    // The board number is kept nowhere but in this label's text. Dealer, seat to call and declarer
    // are all derived from it, so writing anything else into the label would change whose turn it
    // is.
    return Convert_bb::atoi(m_pLabelBoard->get_string(), 0);
}

int Input_Tray2024_Ctrl::seat_to_call() const {
    if (CSeat_const::dealer_of_board(get_iBoardNum()) < 0) return -1;
    return m_bidList.calcSeatNum_cur(get_iBoardNum());
}

int Input_Tray2024_Ctrl::declarer_seat() const {
    if (CSeat_const::dealer_of_board(get_iBoardNum()) < 0) return -1;
    return m_bidList.calcSeatNum_Declarer(get_iBoardNum());
}

// --- opening a board ----------------------------------------------------------

void Input_Tray2024_Ctrl::ShowWnd_Tray_ExternalCall(const engine::Rect& rect, int boardNum, int vul,
                                                    const BidList_data_zr& bids, bool bHaveScreen) {
    // Position and size go first, since layout_area and so every rectangle below is taken from the
    // content size. The board label and the bidding must likewise be set before Show_Tray_BidList,
    // which works out seats from both.
    set_position(rect.origin);
    set_content_size(rect.size);
    set_visible(true);
    engine::Label* board = getLabel_BoardNum();
    board->set_string(Convert_bb::int_2_string(boardNum, true));
    board->set_text_color(engine::Color4B(255, 255, 255, 255));
    set_bHaveScreen(bHaveScreen);
    if (engine::CheckBox* screen = getCheckBox_TableScreen()) screen->set_visible(bHaveScreen);
    m_bidList = bids;
    // Alerts belong to the board before. Left in place, they would mark cards of the new bidding
    // and make OnClick_btn refuse the Bid button.
    m_seatsAlert_self.m_vecNum.clear();
    m_seatsAlert_pd.m_vecNum.clear();
    for (int seat : {0, 2, 1, 3})
        if (Layout_SeatTitle* title = getLayout_SeatTitle(seat)) title->SetInfo_(seat, "", vul);
    Show_Tray_BidList();
    for (int s = 0; s < 4; ++s)
        if (engine::CheckBox* b = getCheckBox_Openning_suit(s)) b->set_selected(false);
    update_lead_suits();
    update_lead_ranks();
    // The suit boxes show no rank until one is picked, also on a board whose
    // auction was over before the tray opened it.
    update_suit_texts();
    update_result();
    update_send_ok();
    setRect_Btns_Alert_all();
}

// --- the server's answers -----------------------------------------------------

bool Input_Tray2024_Ctrl::ReceiveBid_Tray(char bid, bool alert) {
    if (ended() || !is_call_code(static_cast<unsigned char>(bid))) return false;
    if (Input_Tray_BidBox_BigWord* box = getInput_Tray_BidBox_BigWord()) box->set_visible(false);

    // Both values are taken before ReceiveOneBid lengthens the bidding: n is the index of the new
    // card and seat the player who made this call, not the next one. With dealer 1 and two calls
    // made, n is 2 and the card belongs to seat 3.
    const int n = static_cast<int>(m_bidList.m_vecBid.size());
    const int seat = seat_to_call();
    // Still the rectangle of the bidding before this call. If the call ends the auction, the tray
    // changes to its final shape when the animation is over.
    const engine::Rect tray = calcRect_ThisTray();
    if (seat >= 0 && seat <= 3) {
        if (Button_BidCard_inTray* card = getBtn_bidCard_new(n, bid)) {
            card->set_iSeatNum(seat);
            if (alert) card->setVisible_Alert_self(true);
            // Lays out the whole row with room for the new card, which gives its final place. That
            // place is remembered, the card is put in the middle of the tray, and the animation
            // carries it back out.
            BidBtn_byTray_setPosSizeRotation_etc(tray, card);
            const engine::Point destination = card->get_position();
            card->set_position(tray.mid_x(), tray.mid_y());
            float seconds = 0.3f;
            // East's and West's cards travel along the width, the others along the height, so the
            // time is scaled to keep the speed alike. On a tray of 900 by 600 they take 0.45
            // seconds instead of 0.3.
            if (!north_south(seat) && tray.height() > 0) seconds *= tray.width() / tray.height();
            card->run_action(engine::Action::sequence(
                {engine::Action::move_to(seconds, destination),
                 engine::Action::call([this] { AnimationFinished_OutCard(); })}));
        }
    }
    // From here on seat_to_call gives the next player. The alert must be added before the buttons
    // are laid out, since they are shown by what the lists hold. The Bid button moves later, when
    // AnimationFinished_OutCard redraws the tray.
    m_bidList.ReceiveOneBid(bid, alert);
    if (alert && seat >= 0 && seat <= 3) m_seatsAlert_self.Add_One(seat, false);
    setRect_Btns_Alert_all();
    update_lead_suits();
    update_lead_ranks();
    update_result();
    update_send_ok();
    return true;
}

bool Input_Tray2024_Ctrl::Receive_Alert_pd(int seat) {
    if (seat < 0 || seat > 3) return false;
    m_seatsAlert_pd.Add_One(seat, true);
    // No call may go out while an alert waits to be seen: a bid box left
    // open would let one.
    if (m_pBidBox) m_pBidBox->set_visible(false);
    setRect_Btns_Alert_all();
    return true;
}

void Input_Tray2024_Ctrl::AnimationFinished_OutCard() {
    // A bid box still open here was opened after this card's call came in
    // (the call closed any box before it), by the player now to call: the
    // new layout must not take it away from them.
    const bool box_open = m_pBidBox && m_pBidBox->is_visible();
    Show_Tray_BidList();
    // Show_Tray_BidList hides the bid box without asking, so it is shown again here.
    if (box_open) m_pBidBox->set_visible(true);
}

// --- the players' taps ----------------------------------------------------------

bool Input_Tray2024_Ctrl::IsOn_TheSouthwestSide() const {
    const int cur = seat_to_call();
    // With no alert waiting, the tray is simply on the side of the player to call: South and West
    // share one side of the screen, North and East the other.
    if (m_seatsAlert_self.m_vecNum.empty() && m_seatsAlert_pd.m_vecNum.empty())
        return cur == 2 || cur == 3;
    switch (cur) {
        case 3:
            return true;
        case 1:
            return false;
        // The call before South's was East's, from across the screen. While an alert in the
        // caller's own list waits, the tray stays on the north-east side. If East alerts, the list
        // holds 1, this gives false and North gets the button; once North presses it, the list is
        // empty and the tray counts as South's.
        case 2:
            return m_seatsAlert_self.m_vecNum.empty();
        case 0:
            // The same crossing in the other direction: West called last, and its waiting alert
            // keeps the tray on the south-west side although North is to call.
            return m_seatsAlert_self.isContain(3);
        default:
            return true;
    }
}

void Input_Tray2024_Ctrl::OnClick_btn(int id) {
    if (id == kBtnCallBidBox || id == kBtnHideTray) {
        // The two buttons share this branch. During the bidding it opens the bid box; afterwards
        // it starts the lead again, except on a passed-out board, which has none.
        if (!ended()) {
            if (!m_seatsAlert_self.m_vecNum.empty() || !m_seatsAlert_pd.m_vecNum.empty()) {
                // Told to the player who pressed Bid, the one to call.
                show_note_facing(KK_CnEn::pickupText_byLag(kAlertPending, language()),
                                 seat_to_call());
                return;
            }
            // A board without a dealer has nobody to call.
            if (seat_to_call() < 0) return;
            if (Input_Tray_BidBox_BigWord* box = getInput_Tray_BidBox_BigWord()) {
                // The box is given layout_area, not the full panel, so it too stays above the
                // reserved strip.
                box->ShowWnd_BidBox_BigWord(m_bidList, get_iBoardNum(), get_bHaveScreen(),
                                            layout_area());
            }
        } else if (!m_bidList.IsAllPass()) {
            restart_lead();
        }
        return;
    }
    if (id == kBtnSendOK) {
        send_lead_and_result();
        return;
    }
    if (id >= kBtnSawAlertN && id <= kBtnSawAlertN + 3) {
        const int seat = id - kBtnSawAlertN;
        // A North-South player has seen the East-West alerts, and the other
        // way round.
        const int a = north_south(seat) ? 1 : 0;
        for (int s : {a, a + 2}) {
            m_seatsAlert_self.RemoveValue(s);
            m_seatsAlert_pd.RemoveValue(s);
        }
        // Emptied lists can change the side the tray counts as being on, so all four buttons and
        // the marks on the cards are worked out again.
        setRect_Btns_Alert_all();
    }
}

void Input_Tray2024_Ctrl::OnClick_Bid_onTray(int seat) {
    if (ended() || !get_bHaveScreen() || seat < 0 || seat > 3) return;
    // A card on the tray's own side was tapped by the player beside its
    // owner on that side of the screen (its partner sits beyond the
    // screen): the note faces that player.
    const bool southWest = IsOn_TheSouthwestSide();
    if (southWest && (seat == 2 || seat == 3)) {
        // 5 - seat swaps 2 and 3, and 1 - seat below swaps 0 and 1, which gives the neighbour on
        // the same side of the screen.
        show_note_facing(KK_CnEn::pickupText_byLag(kSideSouthWest, language()), 5 - seat);
        return;
    }
    if (!southWest && (seat == 0 || seat == 1)) {
        show_note_facing(KK_CnEn::pickupText_byLag(kSideNorthEast, language()), 1 - seat);
        return;
    }
    Build_send_Msg_Alert_fromPD(seat);
}

void Input_Tray2024_Ctrl::Build_send_Msg_Alert_fromPD(int seat) {
    MainScene_host* host = MainScene_host::get();
    if (host == nullptr) return;
    CommMsg_kk msg(msg::kPartnerAlert);
    // The base fields go in before the seat and the board number are added. Nothing in the alert
    // lists changes here: the mark appears once Receive_Alert_pd is called for this seat.
    host->BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kSeat, seat);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, get_iBoardNum());
    if (Dlg_SendMsg_toServer* dlg = host->getDlg_SendMsg_toServer()) {
        const int lang = language();
        // The dialog gets the seat of the card owner's partner, because that is who alerts the
        // call: for North's card it is given South.
        dlg->ImportData_and_Show_Dlg_SendMsg_toServer(
            KK_CnEn::pickupText_byLag(kConfirmTitle, lang),
            KK_CnEn::pickupText_byLag(kConfirmText, lang), &msg, CSeat_const::partner_of(seat));
    }
}

bool Input_Tray2024_Ctrl::seat_in_alerts(int seat) const {
    return m_seatsAlert_self.isContain(seat) || m_seatsAlert_pd.isContain(seat);
}
