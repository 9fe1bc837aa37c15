// After the bidding: the opening lead, the result and the OK that sends
// them for the East-West check.
#include <algorithm>

#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/ContractInfo_oneHistory.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "dialogs/MainScene_host.h"
#include "engine/scene/Action.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

using Geo = Input_Tray2024_Ctrl::RectFunc_Tray_2024;

namespace {

constexpr char kNoCard = CCard_brg::kNoCard;
constexpr int kNoResult = BoardOne_InputData::kNoResult;
// A suit at rest lies at 3000, the chosen lead rises to 4001 when it moves to the leader, and the
// summary plate is added at 4002. The chosen suit must drop back to 3000 when the lead is taken
// again, or it would stay above the cover.
constexpr int kZLeadSuit = 3000;
constexpr int kZLeadOnCover = 4001;

// The title rows below the tray are thin: a label is scaled down until it
// fits its row both ways, never up.
void fit_label(engine::Label* label, const engine::Rect& r) {
    label->set_scale(1);
    const engine::Size size = label->get_content_size();
    float k = 1;
    if (size.width > r.width() && size.width > 0) k = r.width() / size.width;
    // The height is tested after the width factor is applied, so one factor serves both ways. A
    // label of 200 x 50 in a row of 100 x 20 first gets 0.5, is then still 25 high, and ends at 20
    // / 50 = 0.4, that is 80 x 20.
    if (size.height * k > r.height() && size.height > 0) k = r.height() / size.height;
    label->set_scale(k);
}

// A check box is scaled to fill its cell, wider than its picture: its
// label is scaled back across so that it reads at its own proportions, and
// no wider than `width` (in the box's own units) of its box.
void unstretch(engine::Label* label, engine::CheckBox* box, float width) {
    const float sx = box->get_scale_x();
    const float sy = box->get_scale_y();
    if (sx <= 0 || sy <= 0) return;
    label->set_scale(1);
    const float w = label->get_content_size().width;
    float k = 1;
    // w * sy / sx is the label's width in box units once the stretch is undone. With sx = 2, sy =
    // 1, w = 100 and width = 40 it is 50, too wide, so k = 40 * 2 / 100 = 0.8. The label gets 0.4
    // across and 0.8 up, which the box's own scale turns into 0.8 both ways.
    if (w > 0 && w * sy / sx > width) k = width * sx / (w * sy);
    label->set_scale_x(k * sy / sx);
    label->set_scale_y(k);
}

// The value of result box k for a contract at `level`: made, then the
// overtricks, then the undertricks; always fourteen.
int result_value(int level, int k) {
    if (k == 0) return 0;
    // At level 4 three overtricks are possible, so boxes 1 to 3 give +1 to +3 and box 4 starts the
    // undertricks with -(4 - 3) = -1, down to -10 at box 13. At level 7 there are no overtricks
    // and box 1 is already -1.
    if (k <= 7 - level) return k;
    return -(k - (7 - level));
}

}  // namespace

// The box and its rank label are made together on first use and kept. A suit outside 0 to 3 gives
// null, and so does a box that cannot be created; its slot then stays empty, so the next call
// tries again.
engine::CheckBox* Input_Tray2024_Ctrl::getCheckBox_Openning_suit(int suit) {
    if (suit < 0 || suit > 3) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_pLeadSuits[static_cast<std::size_t>(suit)];
    if (!slot) {
        const std::string base = "image/lead/suit_" + std::to_string(suit);
        slot = engine::CheckBox::create(base + "_off.png", base + "_on.png");
        if (!slot) return nullptr;
        slot->set_tag(suit);
        slot->set_name(CCard_brg::SuitID::GetText_suit(suit, true));
        slot->add_event_listener([this](engine::CheckBox* box, engine::CheckBoxEvent) {
            onChangedSel_Openning_suit(box);
        });
        add_child(slot.get(), kZLeadSuit, suit);
        const engine::Size size = slot->get_content_size();
        engine::Ref<engine::Label>& label = m_pLeadSuitLabels[static_cast<std::size_t>(suit)];
        // The "0" lasts only until update_suit_texts writes a rank or nothing. The font follows
        // the picture's height, with a floor of 1 so that a picture without height does not ask
        // for a font of size zero.
        label = engine::Label::create("0", PublicFunc_ui::getFontName_wy(),
                                      std::max(1.0f, 0.75f * size.height));
        label->set_text_color(PublicFunc_ui::colour_of_strain(suit));
        label->set_position(0.66f * size.width, 0.5f * size.height);
        slot->add_child(label.get(), 100);
    }
    return slot.get();
}

engine::Label* Input_Tray2024_Ctrl::getLabel_Openning_suit(int suit) {
    if (getCheckBox_Openning_suit(suit) == nullptr) return nullptr;
    return m_pLeadSuitLabels[static_cast<std::size_t>(suit)].get();
}

engine::CheckBox* Input_Tray2024_Ctrl::getCheckBox_Openning_Rank(int rank) {
    if (rank < 2 || rank > 14) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_pLeadRanks[static_cast<std::size_t>(rank)];
    if (!slot) {
        const std::string picture = "image/lead/rank_" + std::to_string(rank) + "_off.png";
        // One picture serves both states, so a selected rank looks no different. The choice shows
        // as text on the suit box instead, and update_lead_ranks hides the row.
        slot = engine::CheckBox::create(picture, picture);
        if (!slot) return nullptr;
        slot->set_tag(rank);
        slot->set_name(CCard_brg::Rank_card::Rank_to_Text(rank));
        slot->add_event_listener([this](engine::CheckBox* box, engine::CheckBoxEvent) {
            onChangedSel_Openning_Rank(box);
        });
        add_child(slot.get(), 3, rank);
    }
    return slot.get();
}

// The index is a place in the grid, not a number of tricks. Its meaning depends on the level of
// the contract, and update_result writes it on the label.
engine::CheckBox* Input_Tray2024_Ctrl::getCheckBox_Result_(int index) {
    if (index < 0 || index > 13) return nullptr;
    engine::Ref<engine::CheckBox>& slot = m_pResults[static_cast<std::size_t>(index)];
    if (!slot) {
        slot = engine::CheckBox::create("image/zr_checkbox_off.png", "image/zr_checkbox_on.png");
        if (!slot) return nullptr;
        slot->set_tag(index);
        slot->add_event_listener(
            [this](engine::CheckBox* box, engine::CheckBoxEvent) { onChangedSel_Result(box); });
        add_child(slot.get(), 3, index);
        const engine::Size size = slot->get_content_size();
        engine::Ref<engine::Label>& label = m_pResultLabels[static_cast<std::size_t>(index)];
        label = engine::Label::create("0", PublicFunc_ui::getFontName_wy(),
                                      std::max(1.0f, 0.5f * size.height));
        label->set_position(size.width / 2, size.height / 2);
        slot->add_child(label.get(), 100);
    }
    return slot.get();
}

engine::Label* Input_Tray2024_Ctrl::getLabel_Result_(int index) {
    if (getCheckBox_Result_(index) == nullptr) return nullptr;
    return m_pResultLabels[static_cast<std::size_t>(index)].get();
}

// --- reading the entry --------------------------------------------------------

int Input_Tray2024_Ctrl::getSuitID_lead_fromCheckBox() {
    // The entry is read back from the check boxes each time it is needed. While the auction is
    // still running, a selected suit does not count.
    if (!ended()) return -1;
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* b = getCheckBox_Openning_suit(s);
        if (b != nullptr && b->is_selected()) return s;
    }
    return -1;
}

int Input_Tray2024_Ctrl::getRank_lead_fromCheckBox() {
    for (int r = 2; r <= 14; ++r) {
        engine::CheckBox* b = getCheckBox_Openning_Rank(r);
        if (b != nullptr && b->is_selected()) return r;
    }
    return -1;
}

char Input_Tray2024_Ctrl::getCard_lead_fromCheckBox() {
    if (!ended()) return kNoCard;
    const int suit = getSuitID_lead_fromCheckBox();
    const int rank = getRank_lead_fromCheckBox();
    if (suit < 0 || rank < 2) return kNoCard;
    return CCard_brg::card_of(suit, rank);
}

int Input_Tray2024_Ctrl::getResult_fromCheckBox() {
    // A result does not count without a complete lead card, even if its box is still selected from
    // an earlier lead.
    if (getCard_lead_fromCheckBox() == kNoCard) return kNoResult;
    for (int k = 0; k < 14; ++k) {
        engine::CheckBox* b = getCheckBox_Result_(k);
        if (b == nullptr || !b->is_visible() || !b->is_selected()) continue;
        // The value comes from the label's text, so update_result must have written the labels for
        // the current contract first. The word "make" has to match the one written there exactly;
        // other texts, such as "+2" or "-1", are parsed as numbers.
        const std::string text = getLabel_Result_(k)->get_string();
        return text == "make" ? 0 : Convert_bb::atoi(text, 0);
    }
    return kNoResult;
}

// --- showing it -----------------------------------------------------------------

void Input_Tray2024_Ctrl::update_lead_suits() {
    const int declarer = declarer_seat();
    // Without a declarer from 0 to 3 nobody leads. The suit boxes are then cleared as well as
    // hidden, so that getCard_lead_fromCheckBox answers kNoCard and no result can count.
    const bool lead = declarer >= 0 && declarer <= 3;
    const engine::Rect c = layout_area();
    engine::Label* title = getLabel_Title_OpenningLead();
    title->set_string(
        KK_CnEn::pickupText_byLag("请录入首攻:||Please input lead:||<其它>", language()));
    title->set_text_color(engine::Color4B(255, 255, 255, 255));
    const engine::Rect titleRect = Geo::calcRect_Title_OpenningLead(c);
    fit_label(title, titleRect);
    RectFunc_ui::SetLabel_Pos_HAlign_new(title, titleRect, 0);
    title->set_visible(lead);
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* box = getCheckBox_Openning_suit(s);
        if (box == nullptr) continue;
        // A suit still moving towards the leader comes back to its place,
        // under the cover again.
        box->stop_all_actions();
        box->set_local_z_order(kZLeadSuit);
        if (!lead) {
            box->set_selected(false);
            box->set_visible(false);
            getLabel_Openning_suit(s)->set_string("");
            continue;
        }
        RectFunc_ui::setRect_checkBox_centerPoint(box, Geo::calcRect_btnSuit_OpenningLead(c, s));
        // The label is corrected after the box is fitted to its cell, because unstretch works from
        // the scale the box has at that moment.
        unstretch(getLabel_Openning_suit(s), box, 0.32f * box->get_content_size().width);
        box->set_visible(true);
    }
    engine::Label* passed = getLabel_PassedOut();
    const bool passedOut = ended() && m_bidList.IsAllPass();
    if (passedOut) {
        const engine::Rect z = Geo::calcRect_zone_OpenningResultOK(c);
        const engine::Rect top(z.min_x(), z.min_y() + z.height() / 2, z.width(), z.height() / 2);
        passed->set_string(KK_CnEn::pickupText_byLag("四家不叫||Passed out||<其它>", language()));
        passed->set_anchor_point(engine::Point(0.5f, 0.5f));
        passed->set_position(top.mid_x(), top.mid_y());
        fit_label(passed, RectFunc_ui::Rect_sub(top, 0.05f));
    }
    passed->set_visible(passedOut);
}

void Input_Tray2024_Ctrl::update_lead_ranks() {
    // The ranks are offered only between the two choices: a suit is selected, but no rank yet
    // completes the card. The rank boxes must therefore be in their final state before this runs.
    const bool show = getSuitID_lead_fromCheckBox() >= 0 && getCard_lead_fromCheckBox() == kNoCard;
    const engine::Rect c = layout_area();
    for (int r = 2; r <= 14; ++r) {
        engine::CheckBox* box = getCheckBox_Openning_Rank(r);
        if (box == nullptr) continue;
        RectFunc_ui::setRect_checkBox_centerPoint(box, Geo::calcRect_Openning_rank(c, r));
        box->set_visible(show);
    }
}

void Input_Tray2024_Ctrl::update_suit_texts() {
    const int suit = getSuitID_lead_fromCheckBox();
    const int rank = getRank_lead_fromCheckBox();
    for (int s = 0; s < 4; ++s) {
        engine::Label* label = getLabel_Openning_suit(s);
        if (label == nullptr) continue;
        // The text goes in before unstretch, which measures the label's width. A label that is not
        // null also means that its box exists, so the box below needs no test of its own.
        label->set_string(s == suit && rank >= 2 ? CCard_brg::Rank_card::Rank_to_Text(rank) : "");
        engine::CheckBox* box = getCheckBox_Openning_suit(s);
        unstretch(label, box, 0.32f * box->get_content_size().width);
    }
}

void Input_Tray2024_Ctrl::update_result() {
    const bool show = getCard_lead_fromCheckBox() != kNoCard;
    const engine::Rect c = layout_area();
    engine::Label* title = getLabel_Title_Result();
    title->set_string(KK_CnEn::pickupText_byLag("结果||Result||<其它>", language()));
    const engine::Rect titleCell = Geo::calcRect_btn_Result_(c, -1);
    title->set_anchor_point(engine::Point(0.5f, 0.5f));
    title->set_position(titleCell.mid_x(), titleCell.mid_y());
    fit_label(title, RectFunc_ui::Rect_sub(titleCell, 0.05f));
    title->set_visible(show);
    const char contract = m_bidList.calcBidValue_contract();
    const int level =
        CBid_static::IsBid_LevelSuit(contract) ? CBid_static::GetLevel_fromBid(contract) : 7;
    for (int k = 0; k < 14; ++k) {
        engine::CheckBox* box = getCheckBox_Result_(k);
        if (box == nullptr) continue;
        RectFunc_ui::setRect_checkBox_centerPoint(box, Geo::calcRect_btn_Result_(c, k));
        box->set_visible(show);
        // The same box changes its meaning with the contract, so the labels are written anew on
        // each call: box 3 is "+3" at level 4 but "-2" at level 6, where only one overtrick is
        // possible.
        const int value = result_value(level, k);
        engine::Label* label = getLabel_Result_(k);
        label->set_string(value == 0 ? "make"
                                     : (value > 0 ? "+" : "-") + std::to_string(std::abs(value)));
        label->set_text_color(value >= 0 ? engine::Color4B(192, 0, 0, 255)
                                         : engine::Color4B(0, 0, 144, 255));
        unstretch(label, box, 0.9f * box->get_content_size().width);
    }
}

void Input_Tray2024_Ctrl::update_send_ok() {
    Button_bb* ok = getBtn_Send_OK();
    if (ok == nullptr) return;
    ok->set_title_text(KK_CnEn::pickupText_byLag("确 认||OK||<其它>", language()));
    RectFunc_ui::SetRect_cc_CenterPoint(ok, Geo::calcRect_Btn_Sure(layout_area()));
    // The button is a quarter of the lead area high, lower than its font.
    const engine::Size size = ok->get_content_size();
    fit_label(ok->get_title_label(), engine::Rect(0, 0, 0.9f * size.width, 0.86f * size.height));
    const bool passedOut = ended() && m_bidList.IsAllPass();
    // A passed-out board has neither lead nor result, so it can be confirmed at once. Otherwise a
    // result must be selected, which in turn needs a complete lead card.
    ok->set_visible(passedOut || getResult_fromCheckBox() != kNoResult);
}

// Clearing the suits is enough, because lead_suit_changed rebuilds what depends on them. Its first
// step also stops a lead card still on its way, and with it the callback at the end of the move,
// so the cover and the plate do not come up for a lead that was taken back.
void Input_Tray2024_Ctrl::restart_lead() {
    // The arrow gave its place to the lead card; with the card back among
    // the suits it shows the leader again.
    getLabel_LeadArrow()->set_visible(true);
    getLayer_PlayedSummary()->set_visible(false);
    for (int s = 0; s < 4; ++s)
        if (engine::CheckBox* b = getCheckBox_Openning_suit(s)) b->set_selected(false);
    lead_suit_changed();
}

// The ranks are cleared before update_lead_ranks, or an old rank would form a card with the new
// suit and the ranks would stay hidden. The texts, the result and the OK come last because they
// read both choices. Selected results are left alone here: they do not count without a card, and
// the next rank tap clears them.
void Input_Tray2024_Ctrl::lead_suit_changed() {
    update_lead_suits();
    for (int r = 2; r <= 14; ++r)
        if (engine::CheckBox* b = getCheckBox_Openning_Rank(r)) b->set_selected(false);
    update_lead_ranks();
    update_suit_texts();
    update_result();
    update_send_ok();
}

// --- the players' taps ------------------------------------------------------------

void Input_Tray2024_Ctrl::onChangedSel_Openning_suit(engine::CheckBox* box) {
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* b = getCheckBox_Openning_suit(s);
        // The four boxes act as one group with at most one selected. A tap on the selected suit
        // takes it back, and lead_suit_changed then hides the ranks and the results.
        if (b != nullptr && b != box) b->set_selected(false);
        if (engine::Label* label = getLabel_Openning_suit(s)) label->set_string("");
    }
    lead_suit_changed();
}

void Input_Tray2024_Ctrl::onChangedSel_Openning_Rank(engine::CheckBox* box) {
    for (int r = 2; r <= 14; ++r) {
        engine::CheckBox* b = getCheckBox_Openning_Rank(r);
        if (b != nullptr && b != box) b->set_selected(false);
    }
    update_lead_ranks();
    update_suit_texts();
    // The card is complete from here on, so a result left over from an earlier lead would count
    // again at once and the OK would appear without a new choice.
    for (int k = 0; k < 14; ++k)
        if (engine::CheckBox* b = getCheckBox_Result_(k)) b->set_selected(false);
    update_result();
    update_send_ok();
    for (int s = 0; s < 4; ++s) {
        engine::CheckBox* b = getCheckBox_Openning_suit(s);
        if (b != nullptr && !b->is_selected()) b->set_visible(false);
    }
    const int suit = getSuitID_lead_fromCheckBox();
    // Only a whole card goes to the leader; a rank taken back leaves the
    // suit where it is, with the ranks offered again.
    if (suit < 0 || getCard_lead_fromCheckBox() == kNoCard) return;
    getLabel_Title_OpenningLead()->set_visible(false);
    engine::CheckBox* chosen = getCheckBox_Openning_suit(suit);
    const engine::Point target = getLabel_LeadArrow()->get_position();
    getLabel_LeadArrow()->set_visible(false);
    chosen->stop_all_actions();
    // The lead lies on the cover, where all four players see it.
    chosen->set_local_z_order(kZLeadOnCover);
    // The callback belongs to the same sequence as the 0.3 second move, so the cover appears only
    // once the card has arrived. Stopping the box's actions drops both.
    chosen->run_action(
        engine::Action::sequence({engine::Action::move_to(0.3f, target),
                                  engine::Action::call([this] { AnimationFinished_Openning(); })}));
}

// The cover is fitted to the whole tray each time it is shown, and the plate is filled after it.
// Without a cover button neither appears.
void Input_Tray2024_Ctrl::AnimationFinished_Openning() {
    Button_bb* cover = getBtn_HideTray_();
    if (cover == nullptr) return;
    RectFunc_ui::SetRect_cc_CenterPoint(cover, calcRect_ThisTray());
    cover->set_visible(true);
    show_played_summary();
}

engine::Label* Input_Tray2024_Ctrl::getLabel_PassedOut() {
    if (!m_pLabelPassedOut) {
        make_label(m_pLabelPassedOut, PublicFunc_ui::getcalc_FontSize_Button(), 1);
        m_pLabelPassedOut->set_text_color(engine::Color4B(255, 255, 255, 255));
        m_pLabelPassedOut->set_string("");
        m_pLabelPassedOut->set_visible(false);
    }
    return m_pLabelPassedOut.get();
}

engine::LayerColor* Input_Tray2024_Ctrl::getLayer_PlayedSummary() {
    if (!m_pPlayed) {
        m_pPlayed =
            engine::LayerColor::create(engine::Color4B(246, 244, 236, 255), engine::Size(1, 1));
        m_pPlayed->set_visible(false);
        // Above the cover and the lead card on it.
        add_child(m_pPlayed.get(), 4002);
    }
    return m_pPlayed.get();
}

void Input_Tray2024_Ctrl::show_played_summary() {
    engine::LayerColor* plate = getLayer_PlayedSummary();
    plate->remove_all_children();
    const char contract = m_bidList.calcBidValue_contract();
    const int declarer = declarer_seat();
    const int suit = getSuitID_lead_fromCheckBox();
    const int rank = getRank_lead_fromCheckBox();
    // The line needs a level contract, a declarer and both halves of the lead. If one is missing,
    // the plate stays hidden, already emptied of its old labels.
    if (!CBid_static::IsBid_LevelSuit(contract) || declarer < 0 || declarer > 3 || suit < 0 ||
        rank < 2) {
        plate->set_visible(false);
        return;
    }
    const engine::Color4B ink(32, 32, 32, 255);
    const int strain = CBid_static::GetSuitID_fromBid(contract);
    std::string doubled;
    if (m_bidList.IsDoubleContract() == CBid_static::kRedouble)
        doubled = CBid_static::strc_Redouble();
    else if (m_bidList.IsDoubleContract() == CBid_static::kDouble)
        doubled = CBid_static::strc_Double();
    // "4♥ S · lead ♠K": one label per colour, side by side.
    const std::pair<std::string, engine::Color4B> parts[] = {
        {std::to_string(CBid_static::GetLevel_fromBid(contract)), ink},
        {CCard_brg::SuitID::GetText_suit(strain, true),
         strain == 4 ? ink : PublicFunc_ui::colour_of_strain(strain)},
        {doubled + " " + CSeat_const::GetSeatName(declarer, false) + " · " +
             KK_CnEn::pickupText_byLag("首攻||lead||<其它>", language()) + " ",
         ink},
        {CCard_brg::SuitID::GetText_suit(suit, true), PublicFunc_ui::colour_of_strain(suit)},
        {CCard_brg::Rank_card::Rank_to_Text(rank), ink},
    };
    const float font = PublicFunc_ui::getcalc_FontSize_Button();
    const float pad = 0.35f * font;
    float x = pad;
    float height = 0;
    std::vector<engine::Label*> labels;
    for (const auto& [text, colour] : parts) {
        engine::Label* label = engine::Label::create(text, PublicFunc_ui::getFontName_wy(), font);
        label->set_text_color(colour);
        label->set_anchor_point(engine::Point(0, 0.5f));
        plate->add_child(label, 1);
        labels.push_back(label);
        label->set_position(x, 0);
        x += label->get_content_size().width;
        height = std::max(height, label->get_content_size().height);
    }
    // x already holds the left padding and all label widths. With a font of 20 the padding is 7;
    // labels 150 wide in total and 24 high give a plate of 164 x 30. The labels can be centred
    // only now, since the height depends on the tallest of them.
    const engine::Size size(x + pad, height + 0.3f * font);
    for (engine::Label* label : labels)
        label->set_position(label->get_position().x, size.height / 2);
    plate->set_content_size(size);
    plate->set_anchor_point(engine::Point(0.5f, 0.5f));
    // Upright for the table, clear of the lead card, which lies at the
    // leader's side: above the middle when that side is East or West.
    const engine::Rect t = calcRect_ThisTray();
    // The lead comes from the declarer's left. On a tray from 0 to 500 high, a leader at East or
    // West puts the plate at 340, any other leader at 250.
    const int leader = CSeat_const::lho_of(declarer);
    const float y = leader == 1 || leader == 3 ? t.min_y() + 0.68f * t.height() : t.mid_y();
    plate->set_position(t.mid_x(), y);
    // The plate may take 56 percent of the tray's width. On a tray 500 wide that is 280, so a
    // plate of 350 is scaled to 0.8; a narrower one is not enlarged.
    const float room = 0.56f * t.width();
    plate->set_scale(size.width > room ? room / size.width : 1.0f);
    plate->set_visible(true);
}

// At most one result stays selected. A tap on the selected one takes it back, and update_send_ok
// then hides the OK.
void Input_Tray2024_Ctrl::onChangedSel_Result(engine::CheckBox* box) {
    for (int k = 0; k < 14; ++k) {
        engine::CheckBox* b = getCheckBox_Result_(k);
        if (b != nullptr && b != box) b->set_selected(false);
    }
    update_result();
    update_send_ok();
}

void Input_Tray2024_Ctrl::send_lead_and_result() {
    if (!ended()) return;
    MainScene_host* host = MainScene_host::get();
    if (host == nullptr) return;
    const char contract = m_bidList.calcBidValue_contract();
    const int result = getResult_fromCheckBox();
    // Only a passed-out board may go on without a result.
    if (contract != CBid_static::kPass && result == kNoResult) return;
    const int board = get_iBoardNum();
    const char lead = getCard_lead_fromCheckBox();
    const std::string text =
        Convert_bb::int_2_string(board, true) + " : " +
        ContractInfo_oneHistory::getText_Contract(contract, m_bidList.IsDoubleContract(),
                                                  declarer_seat(), lead, result, language());
    BoardOne_InputData input;
    input.set_iBoardNum(board);
    input.set_charOpenLeader(lead);
    input.set_iResult_Contract(result);
    // The record carries the board, the lead and the result. Contract, double and declarer are set
    // to 0, 0 and -1 here, while their real values appear in the text built above.
    input.set_charBid_contract(0);
    input.set_charDouble(0);
    input.set_iDeclarerNum(-1);
    Json::Value record(Json::objectValue);
    input.Data_x_Json_BoardOne_recorder(&record, true);
    CommMsg_kk msg(msg::kBoardInput);
    host->BuildCommMsg_recorderBaseData(&msg, "", 0);
    msg[JsonFunc_std::key_text(key::kRecord)] = record;
    // Nothing is sent from here: the message and its readable text are handed to the dialog. The
    // tray keeps its entry, so the OK can be pressed again.
    if (Dlg_EW_Sure* dlg = host->getDlg_EW_Sure()) dlg->ShowWnd_Dlg_EW_Sure_this_(msg, text, -1);
}
