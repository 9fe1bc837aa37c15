/*
 * Shows a large bidding box turned towards the player whose turn it is, and hands the chosen call
 * to the host. ShowWnd_BidBox_BigWord must come first: it stores the auction, from which the
 * offered levels, strains, double and redouble are worked out. The choice itself lives in the
 * check boxes, and getBid_Selected turns it into a call, or 0 while it is incomplete. Each tap
 * clears the rival boxes and refreshes what depends on them, ending with the send button. That
 * button sends a complete call or closes the box, which otherwise hides only after the host has
 * accepted the call.
 */
#include "panels/Input_Tray_BidBox_BigWord.h"

#include <cstdlib>

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "dialogs/MainScene_host.h"
#include "engine/scene/NodeInfo.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/RectFunc_ui.h"
#include "util/BB_TimeSpan.h"

namespace {

using Box = Input_Tray_BidBox_BigWord;

// What level box n shows: its level, or the call of a CallBox.
std::string level_name(int n) {
    if (n == Box::kBoxPass) return CBid_static::getContractText_Pass();
    if (n == Box::kBoxDouble) return CBid_static::strc_Double();
    if (n == Box::kBoxRedouble) return CBid_static::strc_Redouble();
    return std::to_string(n);
}

}  // namespace

Input_Tray_BidBox_BigWord* Input_Tray_BidBox_BigWord::create() {
    return engine::Node::create_initialised<Input_Tray_BidBox_BigWord>();
}

void Input_Tray_BidBox_BigWord::describe(engine::NodeInfo& info) const {
    Layout_absolute_InterceptTouch::describe(info);
    info.type = "Input_Tray_BidBox_BigWord";
}

// Creates the box on first use and returns the kept one afterwards. It adds no listener; a caller
// that needs one must do so itself, and only once. If creation fails, the slot stays empty and the
// next call tries again.
engine::CheckBox* Input_Tray_BidBox_BigWord::make_box(engine::Ref<engine::CheckBox>& slot,
                                                      const std::string& off, const std::string& on,
                                                      int tag, int z, const std::string& name) {
    if (!slot) {
        slot = engine::CheckBox::create(off, on);
        if (!slot) return nullptr;
        slot->set_tag(tag);
        // The boxes are pictures only; the name is what the picture shows,
        // for the harness's dump.
        slot->set_name(name);
        add_child(slot.get(), z, tag);
    }
    return slot.get();
}

engine::CheckBox* Input_Tray_BidBox_BigWord::getCheckBox_Level(int n) {
    if (n < 1 || n > kBoxRedouble) return nullptr;
    const std::string base = "image/bidbox_big/level_" + std::to_string(n);
    // This is read before make_box fills the slot. Without it each later call would add one more
    // listener, and a single tap would run onChangedSel_Level several times.
    const bool made = static_cast<bool>(m_pLevels[static_cast<std::size_t>(n)]);
    engine::CheckBox* box = make_box(m_pLevels[static_cast<std::size_t>(n)], base + "_off.png",
                                     base + "_on.png", n - 1, n + 99, level_name(n));
    if (box != nullptr && !made) {
        box->add_event_listener([this](engine::CheckBox* sender, engine::CheckBoxEvent) {
            onChangedSel_Level(sender);
        });
    }
    return box;
}

engine::CheckBox* Input_Tray_BidBox_BigWord::getCheckBox_more() {
    const bool made = static_cast<bool>(m_pMore);
    engine::CheckBox* box = make_box(m_pMore, "image/bidbox_big/level_0_off.png",
                                     "image/bidbox_big/level_0_on.png", -1, 100, "...");
    if (box != nullptr && !made) {
        box->add_event_listener([this](engine::CheckBox* sender, engine::CheckBoxEvent) {
            onChangedSel_LevelMore(sender);
        });
    }
    return box;
}

engine::CheckBox* Input_Tray_BidBox_BigWord::getCheckBox_Suit(int strain) {
    if (strain < 0 || strain > 4) return nullptr;
    const std::string base = "image/bidbox_big/suit_" + std::to_string(strain);
    const bool made = static_cast<bool>(m_pSuits[static_cast<std::size_t>(strain)]);
    engine::CheckBox* box =
        make_box(m_pSuits[static_cast<std::size_t>(strain)], base + "_off.png", base + "_on.png",
                 strain, strain + 100, CCard_brg::SuitID::GetText_suit(strain, true));
    if (box != nullptr && !made) {
        box->add_event_listener(
            [this](engine::CheckBox* sender, engine::CheckBoxEvent) { onChangedSel_Suit(sender); });
    }
    return box;
}

// The alert box has no listener, because ticking it changes nothing else on the panel. It is read
// only when the call is sent.
engine::CheckBox* Input_Tray_BidBox_BigWord::getCheckBox_Alert_() {
    return make_box(m_pAlert, "image/bidbox_big/alert_off.png", "image/bidbox_big/alert_on.png", -1,
                    100, "Alert");
}

Button_bb* Input_Tray_BidBox_BigWord::getBtn_SureSend_bidbox() {
    if (!m_pBtnSend) {
        m_pBtnSend = Button_bb::CreateButton_20190721("image/button_back_blue.png", "←", kBtnSend,
                                                      this, [this](int id) { OnClick_btn(id); });
        if (m_pBtnSend) m_pBtnSend->set_title_color(engine::Color4B(216, 226, 228, 255));
    }
    return m_pBtnSend.get();
}

// --- geometry ---------------------------------------------------------------

float Input_Tray_BidBox_BigWord::getHeight_btnLine() {
    // The panel is four lines high: levels, strains, then pass, double and alert, and the send
    // button at the bottom.
    return getRect_client_zr().height() * 0.25f;
}

float Input_Tray_BidBox_BigWord::getPadding_btn() {
    return getHeight_btnLine() * 3.25f / 100;
}

engine::Rect Input_Tray_BidBox_BigWord::getRect_btn_level(int slot) {
    const engine::Rect c = getRect_client_zr();
    const float line = getHeight_btnLine();
    const float p = getPadding_btn();
    // Slots run left to right, five to a line, with y growing upwards. In an area of 500 x 400 a
    // line is 100 high, so slot 4 starts at x = 400, y = 300, at the right end of the top line,
    // before the padding of 3.25 is applied.
    const engine::Rect r(c.min_x() + static_cast<float>(slot % 5) * c.width() / 5,
                         c.min_y() + c.height() - line - line * static_cast<float>(slot / 5),
                         c.width() / 5, line);
    return RectFunc_ui::Rect_add_sub(r, engine::Size(-p, -p));
}

engine::Rect Input_Tray_BidBox_BigWord::getRect_btn_suit(int strain) {
    const engine::Rect c = getRect_client_zr();
    const float line = getHeight_btnLine();
    const float p = getPadding_btn();
    const engine::Rect r(c.min_x() + static_cast<float>(strain) * c.width() / 5,
                         c.min_y() + c.height() - 2 * line, c.width() / 5, line);
    return RectFunc_ui::Rect_add_sub(r, engine::Size(-p, -p));
}

engine::Rect Input_Tray_BidBox_BigWord::getRect_btn_pass_x_xx_alert(int type) {
    const engine::Rect c = getRect_client_zr();
    const float line = getHeight_btnLine();
    const float p = getPadding_btn();
    const float y = c.min_y() + c.height() - 3 * line;
    const float quarter = c.width() / 4;
    // Pass is a third wider than a quarter of the line: in an area 480 wide it takes 160, and
    // alert the last 120 from x = 360. Double and redouble share one place, which starts where the
    // padded pass box ends.
    const engine::Rect pass = RectFunc_ui::Rect_add_sub(
        engine::Rect(c.min_x(), y, quarter + quarter / 3, line), engine::Size(-p, -p));
    switch (type) {
        case kBoxPass:
            return pass;
        case kBoxDouble:
        case kBoxRedouble:
            return RectFunc_ui::Rect_add_sub(engine::Rect(pass.max_x(), y, quarter, line),
                                             engine::Size(-p, -p));
        default:
            return RectFunc_ui::Rect_add_sub(
                engine::Rect(c.min_x() + c.width() - quarter, y, quarter, line),
                engine::Size(-p, -p));
    }
}

// --- opening and offers -----------------------------------------------------

void Input_Tray_BidBox_BigWord::ShowWnd_BidBox_BigWord(const BidList_data_zr& bids, int boardNum,
                                                       bool bHaveScreen, const engine::Rect& rect) {
    set_bHaveScreen(bHaveScreen);
    set_iBoardNum(boardNum);
    m_bidList = bids;

    const engine::Rect box =
        RectFunc_ui::CenterRect(engine::Rect(0, 0, rect.width(), rect.width() * 4 / 5), rect);
    RectFunc_ui::SetRect_cc_CenterPoint(this, box);
    // The rotation is set before the mask is placed, because the mask takes the opposite angle and
    // its centre is converted into the turned box's own coordinates.
    set_rotation(Input_Tray2024_Ctrl::rotation_facing(m_bidList.calcSeatNum_cur(boardNum)));

    // The mask covers the whole tray, exactly, whichever way the box is
    // turned, so that no touch meant for the box reaches a control of
    // another seat and the veil stays on the tray: turned back upright and
    // centred on the tray's own middle.
    if (Button_bb* mask = getBtn_InterceptTouch()) {
        engine::Node* tray = get_parent();
        const engine::Size whole = tray != nullptr ? tray->get_content_size() : rect.size;
        mask->set_anchor_point(engine::Point(0.5f, 0.5f));
        mask->set_rotation(-get_rotation());
        mask->set_content_size(whole);
        engine::Point middle(box.width() / 2, box.height() / 2);
        if (tray != nullptr)
            middle = convert_to_node_space(
                tray->convert_to_world_space(engine::Point(whole.width / 2, whole.height / 2)));
        mask->set_position(middle);
    }
    set_background_color_type(engine::BackgroundColorType::None);

    // The order matters. The first step clears the old choice and "more", on which the offered
    // levels depend; the strains depend on the chosen level, and the send button on the whole
    // call. The box becomes visible only when all are set.
    setRect_allBtn();
    showLevelBtn_setRect_initSeleced();
    showSuitBtn_initSeleced();
    showBtn_OK_and_Alert();
    set_visible(true);
}

int Input_Tray_BidBox_BigWord::lowest_level() const {
    const char next = m_bidList.GetNextBidValue_LevelSuit();
    // When no level bid is left, the answer is kBoxPass, which lies past level 7. The loop over
    // the levels then shows none, and "more" is hidden.
    return CBid_static::IsBid_LevelSuit(next) ? CBid_static::GetLevel_fromBid(next) : kBoxPass;
}

void Input_Tray_BidBox_BigWord::setRect_allBtn() {
    for (int n = 1; n <= kBoxRedouble; ++n)
        if (engine::CheckBox* b = getCheckBox_Level(n)) b->set_selected(false);
    if (engine::CheckBox* more = getCheckBox_more()) {
        RectFunc_ui::setRect_checkBox_centerPoint(more, getRect_btn_level(4));
        // From level 3 upwards the levels left, 3 to 7, fit the five places. From level 1 or 2
        // they do not, so the fifth place goes to "more".
        more->set_visible(lowest_level() <= 2);
        more->set_selected(false);
    }
    if (engine::CheckBox* pass = getCheckBox_Level(kBoxPass))
        RectFunc_ui::setRect_checkBox_centerPoint(pass, getRect_btn_pass_x_xx_alert(kBoxPass));
    const engine::Rect dbl = getRect_btn_pass_x_xx_alert(kBoxDouble);
    if (engine::CheckBox* b = getCheckBox_Level(kBoxDouble))
        RectFunc_ui::setRect_checkBox_centerPoint(b, dbl);
    if (engine::CheckBox* b = getCheckBox_Level(kBoxRedouble)) {
        engine::Rect moved = dbl;
        // Redouble uses the place of double, moved right by a quarter of its height, for example
        // 25 when it is 100 high. The rules of bridge never allow both calls at the same turn.
        moved.origin.x += dbl.height() / 4;
        RectFunc_ui::setRect_checkBox_centerPoint(b, moved);
    }
    for (int s = 0; s <= 4; ++s)
        if (engine::CheckBox* b = getCheckBox_Suit(s))
            RectFunc_ui::setRect_checkBox_centerPoint(b, getRect_btn_suit(s));
    if (engine::CheckBox* alert = getCheckBox_Alert_()) {
        RectFunc_ui::setRect_checkBox_centerPoint(alert, getRect_btn_pass_x_xx_alert(kBoxAlert));
        alert->set_visible(get_bHaveScreen());
        alert->set_selected(false);
    }
}

bool Input_Tray_BidBox_BigWord::IsShow_LevelMore() {
    engine::CheckBox* more = getCheckBox_more();
    return more != nullptr && more->is_selected() && lowest_level() <= 2;
}

void Input_Tray_BidBox_BigWord::showLevelBtn_setRect_initSeleced() {
    // Only the levels are cleared. A chosen pass, double or redouble survives a tap on "more", and
    // the send button then still says "OK".
    for (int n = 1; n <= 7; ++n) {
        if (engine::CheckBox* b = getCheckBox_Level(n)) {
            b->set_visible(false);
            b->set_selected(false);
        }
    }
    int level = lowest_level();
    if (level <= 2 && IsShow_LevelMore()) level += 4;
    int slot = 0;
    for (int n = level; n < kBoxPass; ++n) {
        // The fifth place takes a level only if it is 7. From level 1 the boxes show 1 to 4 and
        // stop at 5, leaving the place to "more"; with "more" selected they start at 1 + 4 = 5 and
        // show 5, 6 and 7. From level 3 all of 3 to 7 are shown.
        if (slot == 4 && n != 7) break;
        if (slot == 5) break;
        if (engine::CheckBox* b = getCheckBox_Level(n)) {
            RectFunc_ui::setRect_checkBox_centerPoint(b, getRect_btn_level(slot));
            b->set_visible(true);
        }
        ++slot;
    }
    if (engine::CheckBox* b = getCheckBox_Level(kBoxPass)) b->set_visible(true);
    if (engine::CheckBox* b = getCheckBox_Level(kBoxDouble))
        b->set_visible(m_bidList.IsMayDouble());
    if (engine::CheckBox* b = getCheckBox_Level(kBoxRedouble))
        b->set_visible(m_bidList.IsMayReDouble());
}

void Input_Tray_BidBox_BigWord::showSuitBtn_initSeleced() {
    const int level = getLevel_Selected();
    for (int s = 0; s <= 4; ++s) {
        engine::CheckBox* b = getCheckBox_Suit(s);
        if (b == nullptr) continue;
        b->set_selected(false);
        // A strain is offered only once a level is chosen and the auction answers that bid with an
        // empty text. Each change of level also drops the strain, so it must be chosen again.
        b->set_visible(level >= 1 && level <= 7 &&
                       m_bidList.IsYouXiaoBid(CBid_static::BuildBid(level, s)).empty());
    }
}

void Input_Tray_BidBox_BigWord::showBtn_OK_and_Alert() {
    Button_bb* send = getBtn_SureSend_bidbox();
    if (send == nullptr) return;
    const bool chosen = getBid_Selected() != 0;
    send->set_title_text(chosen ? "OK" : "←");
    const engine::Rect c = getRect_client_zr();
    const float line = getHeight_btnLine();
    if (chosen) {
        RectFunc_ui::SetRect_cc_CenterPoint(
            send, engine::Rect(c.min_x(), c.min_y(), c.width(), 0.9f * line));
    } else {
        RectFunc_ui::SetRect_cc_CenterPoint(
            send, engine::Rect(c.min_x(), c.min_y(), 1.25f * line, 0.9f * 0.75f * line));
    }
    send->set_visible(true);
    // The alert belongs to one call. Each change of level, strain or "more" passes through here
    // and unticks it, so it has to be ticked after the call is chosen.
    if (engine::CheckBox* alert = getCheckBox_Alert_()) alert->set_selected(false);
}

// --- selection --------------------------------------------------------------

int Input_Tray_BidBox_BigWord::getLevel_Selected() {
    for (int n = 1; n <= kBoxRedouble; ++n) {
        engine::CheckBox* b = getCheckBox_Level(n);
        if (b != nullptr && b->is_selected()) return n;
    }
    return -1;
}

int Input_Tray_BidBox_BigWord::getSuit_Selected() {
    const int level = getLevel_Selected();
    if (level < 1 || level > 7) return -1;
    for (int s = 0; s <= 4; ++s) {
        engine::CheckBox* b = getCheckBox_Suit(s);
        if (b != nullptr && b->is_selected()) return s;
    }
    return -1;
}

char Input_Tray_BidBox_BigWord::getBid_Selected() {
    const int level = getLevel_Selected();
    if (level == kBoxPass) return CBid_static::kPass;
    if (level == kBoxDouble) return CBid_static::kDouble;
    if (level == kBoxRedouble) return CBid_static::kRedouble;
    const int strain = getSuit_Selected();
    // A level alone is not a call: until a strain is added the result is 0, which the send button
    // shows as the arrow.
    if (level >= 1 && level <= 7 && strain >= 0) return CBid_static::BuildBid(level, strain);
    return 0;
}

void Input_Tray_BidBox_BigWord::onChangedSel_Level(engine::CheckBox* box) {
    for (int n = 1; n <= kBoxRedouble; ++n) {
        engine::CheckBox* b = getCheckBox_Level(n);
        if (b != nullptr && box != nullptr && b->get_tag() != box->get_tag())
            b->set_selected(false);
    }
    // The strains come first because refreshing them clears the selected one. The button would
    // otherwise still say "OK" for the strain of the previous level.
    showSuitBtn_initSeleced();
    showBtn_OK_and_Alert();
}

void Input_Tray_BidBox_BigWord::onChangedSel_Suit(engine::CheckBox* box) {
    for (int s = 0; s <= 4; ++s) {
        engine::CheckBox* b = getCheckBox_Suit(s);
        if (b != nullptr && box != nullptr && b != box) b->set_selected(false);
    }
    showBtn_OK_and_Alert();
}

void Input_Tray_BidBox_BigWord::onChangedSel_LevelMore(engine::CheckBox*) {
    showLevelBtn_setRect_initSeleced();
    showSuitBtn_initSeleced();
    // The chosen level has just been cleared: the send button must not go
    // on saying "OK" when pressing it would send nothing.
    showBtn_OK_and_Alert();
}

// --- sending ----------------------------------------------------------------

void Input_Tray_BidBox_BigWord::OnClick_btn(int id) {
    if (id != kBtnSend) return;
    const char call = getBid_Selected();
    engine::CheckBox* alertBox = getCheckBox_Alert_();
    const bool alert = get_bHaveScreen() && alertBox != nullptr && alertBox->is_selected();
    // "←" sends nothing, so there is nothing to send twice.
    if (call == 0) {
        set_visible(false);
        return;
    }
    // The guard keeps one turn from being sent twice (a second press, or
    // the box opened again before the server's answer has drawn the call).
    // It is the turn's, not the box's: the next player, whose turn the
    // answer has opened, may call at once.
    const BB_CTime now = BB_CTime::GetTime_current();
    const int turn = static_cast<int>(m_bidList.m_vecBid.size());
    // All four conditions must hold to block a press: something was sent, for the same board, with
    // the same number of calls made, and within the guard time. The absolute value matters if the
    // clock is set back: a jump of an hour counts as 3600 seconds, not as a negative time below
    // the limit.
    if (m_bLastSendSet && m_iLastSendBoard == get_iBoardNum() && m_iLastSendTurn == turn &&
        std::llabs((now - m_timeLastSend).GetTotalSecond()) < kSendGuardSeconds)
        return;
    const std::string text = m_bidList.BidList_2_str("", true);
    MainScene_host* host = MainScene_host::get();
    // The guard is armed only after the host has accepted the call. A failed attempt leaves the
    // old values, so it does not block the next press.
    if (host != nullptr && host->Send_Bid(get_iBoardNum(), call, alert, text)) {
        m_timeLastSend = now;
        m_iLastSendBoard = get_iBoardNum();
        m_iLastSendTurn = turn;
        m_bLastSendSet = true;
        set_visible(false);
        return;
    }
    // Nothing left: the box stays open with the players' choice, so that
    // the same call can be sent again at once; the alert stays ticked too.
}
