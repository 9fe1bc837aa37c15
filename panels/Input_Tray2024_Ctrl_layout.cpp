// Drawing the tray: where the seats, the cards, the Bid button and the
// "I Saw Alert" buttons go, and which way each is turned.
#include <algorithm>

#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"
#include "dialogs/MainScene_host.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/KK_CnEn.h"

using Geo = Input_Tray2024_Ctrl::RectFunc_Tray_2024;

namespace {

// Cards lie with their foot towards the middle of the tray.
float card_rotation(int seat) {
    // Each angle is half a turn from rotation_facing for the same seat: North's card lies at 0
    // while a text for North is at 180. The two must not be swapped.
    switch (seat) {
        case 1:
            return 90;
        case 2:
            return 180;
        case 3:
            return 270;
        default:
            return 0;
    }
}

}  // namespace

engine::Rect Input_Tray2024_Ctrl::layout_area() const {
    const engine::Size size = get_content_size();
    // The strip is cut to the panel's height, so the area can shrink to nothing but never gets a
    // negative height. A panel 800 high with a strip of 60 leaves 740, starting at y = 60.
    const float bottom = std::min(m_fReservedBottom, size.height);
    return engine::Rect(0, bottom, size.width, size.height - bottom);
}

engine::Rect Input_Tray2024_Ctrl::calcRect_ThisTray() const {
    // The shape depends on whether the bidding has ended, so a rectangle taken before the last
    // call no longer fits after it.
    return Geo::calcRect_tray(layout_area(), ended());
}

void Input_Tray2024_Ctrl::Show_Tray_BidList() {
    // Hidden on every layout; a caller that wants it to stay open has to show it again, as
    // AnimationFinished_OutCard does.
    if (m_pBidBox) m_pBidBox->set_visible(false);
    const engine::Rect t = calcRect_ThisTray();
    const bool end = ended();
    getLabel_BoardNum()->set_position(t.mid_x(), t.mid_y());
    for (int seat = 0; seat < 4; ++seat)
        if (Layout_SeatTitle* title = getLayout_SeatTitle(seat))
            title->ResetPos_Rotation(t, seat, end);

    if (engine::CheckBox* screen = getCheckBox_TableScreen()) {
        const engine::Rect w = Geo::calcRect_Seat(t, 3, end);
        const engine::Rect e = Geo::calcRect_Seat(t, 1, end);
        const engine::Rect s = Geo::calcRect_Seat(t, 2, end);
        const engine::Rect n = Geo::calcRect_Seat(t, 0, end);
        // The screen picture fills the gap between the seats' inner edges: from West's right to
        // East's left and from South's top to North's bottom. It is placed even while hidden, so
        // showing it needs no new layout.
        RectFunc_ui::setRect_checkBox_centerPoint(
            screen,
            engine::Rect(w.max_x(), s.max_y(), e.min_x() - w.max_x(), n.min_y() - s.max_y()));
    }

    // Index -1 throws all cards away before the next line builds them from the bidding. Without
    // it, cards of an earlier board would be found by their index and shown again.
    getBtn_bidCard_new(-1, 0);
    BidBtn_byTray_setPosSizeRotation_etc(t, nullptr);

    if (Button_bb* cover = getBtn_HideTray_()) {
        cover->set_title_text("");
        cover->set_visible(false);
        // One above the Bid button, so that the cover lies over it when shown, and below the "I
        // Saw Alert" buttons and the bid box.
        cover->set_local_z_order(4000);
    }
    if (m_pPlayed) m_pPlayed->set_visible(false);
    Button_bb* bid = getBtn_CallBidBox_();
    engine::Label* arrow = getLabel_LeadArrow();
    arrow->set_local_z_order(5998);
    // Unturned, the arrow points down at South, which is why rotation_facing also serves to aim it
    // at the other seats.
    arrow->set_string("↓");
    arrow->set_text_color(engine::Color4B(255, 255, 255, 255));
    if (bid != nullptr) {
        bid->set_local_z_order(3999);
        bid->set_title_color(engine::Color4B(220, 220, 220, 255));
        bid->set_title_text(KK_CnEn::pickupText_byLag("叫牌||Bid||<其它>", language()));
    }
    // The button's height follows the shorter side and its width is twice that: a tray of 600 by
    // 900 gives 94.8 by 189.6.
    const float t_h = 0.158f * std::min(t.width(), t.height());
    if (bid != nullptr)
        RectFunc_ui::SetRect_cc_CenterPoint(
            bid, RectFunc_ui::CenterRect(engine::Rect(0, 0, 2 * t_h, t_h), t));

    // The seat that the Bid button or the arrow stands at: the player to call, or after the
    // bidding the opening leader, at declarer's left. With South as declarer it is West, 3. It
    // stays -1 on a passed-out board or without a dealer, and then neither is shown.
    int mark = -1;
    if (!end) {
        mark = seat_to_call();
    } else if (!m_bidList.IsAllPass()) {
        const int declarer = declarer_seat();
        if (declarer >= 0 && declarer <= 3) mark = CSeat_const::lho_of(declarer);
    }
    if (mark >= 0 && mark <= 3) {
        const engine::Point p = Geo::calcPos_Btn_CallBidBox(t, static_cast<int>(t_h), mark, end);
        if (bid != nullptr) {
            bid->set_rotation(rotation_facing(mark));
            bid->set_position(p);
        }
        arrow->set_rotation(rotation_facing(mark));
        arrow->set_position(p);
    }
    if (bid != nullptr) bid->set_visible(!end && mark >= 0);
    // After a passed-out board there is nobody to lead.
    arrow->set_visible(end && mark >= 0);
}

Button_BidCard_inTray* Input_Tray2024_Ctrl::getBtn_bidCard_new(int index, char bid) {
    if (index == -1) {
        for (engine::Ref<Button_BidCard_inTray>& card : m_vecCards) {
            // A card still on its way must not arrive: its end would lay the
            // tray out again from a card that is gone.
            card->stop_all_actions();
            card->remove_from_parent();
        }
        m_vecCards.clear();
        return nullptr;
    }
    // An existing card is returned as it is, whatever bid is passed. This lets the layout run
    // repeatedly without doubling cards, and lets it find the one that ReceiveBid_Tray has just
    // made.
    if (index >= 0 && static_cast<std::size_t>(index) < m_vecCards.size())
        return m_vecCards[static_cast<std::size_t>(index)].get();
    if (index < 0) return nullptr;

    // A code that is neither a bid of level and strain nor a double or redouble gets the pass
    // card. A bid of 3 in strain 2 gets picture 2 and the title "3"; the other cards have an empty
    // title.
    int k = 35;
    std::string title;
    int strain = -1;
    if (CBid_static::IsBid_LevelSuit(bid)) {
        strain = CBid_static::GetSuitID_fromBid(bid);
        k = strain;
        title = std::to_string(CBid_static::GetLevel_fromBid(bid));
    } else if (bid == CBid_static::kDouble) {
        k = 36;
    } else if (bid == CBid_static::kRedouble) {
        k = 37;
    }
    // The tag holds the call code, but the handler uses what it receives as a seat, so
    // set_iSeatNum has to follow once the owner is known.
    Button_BidCard_inTray* card = Button_BidCard_inTray::CreateButton_20190721(
        call_card_picture(k), title, static_cast<unsigned char>(bid), this,
        [this](int seat) { OnClick_Bid_onTray(seat); });
    if (card == nullptr) return nullptr;
    const engine::Size size = card->get_content_size();
    if (engine::Label* label = card->get_title_label()) {
        label->set_font_weight(engine::FontWeight::Bold);
        label->set_font_size(std::max(1.0f, 0.42f * size.height));
        label->set_text_color(PublicFunc_ui::colour_of_strain(strain));
        // Measured in the card's own unscaled size, so figure and card are scaled together later.
        // On a card of 100 by 140 the figure is 58.8 high and centred at (75, 98).
        label->set_position(0.75f * size.width, 0.7f * size.height);
    }
    card->set_title_color(PublicFunc_ui::colour_of_strain(strain));
    card->set_local_z_order(200);
    // The card goes to the end, so its index is right only if cards are asked for in the order of
    // the calls, as the layout loop does.
    m_vecCards.emplace_back(card);
    return card;
}

void Input_Tray2024_Ctrl::BidBtn_byTray_setPosSizeRotation_etc(const engine::Rect& tray,
                                                               Button_BidCard_inTray* card) {
    const int board = get_iBoardNum();
    const int dealer = CSeat_const::dealer_of_board(board);
    std::array<std::vector<Button_BidCard_inTray*>, 4> rows;
    for (std::size_t i = 0; i < m_bidList.m_vecBid.size(); ++i) {
        if (dealer < 0) break;
        // Calls go round from the dealer: with dealer 3 the first is West's and the second, (3 +
        // 1) % 4 = 0, North's.
        const int seat = static_cast<int>((static_cast<std::size_t>(dealer) + i) % 4);
        Button_BidCard_inTray* one =
            getBtn_bidCard_new(static_cast<int>(i), m_bidList.m_vecBid[i].charBidValue);
        if (one == nullptr) continue;
        one->set_iSeatNum(seat);
        rows[static_cast<std::size_t>(seat)].push_back(one);
    }
    const int cur = seat_to_call();
    for (int seat = 0; seat < 4; ++seat) {
        // A card passed in is not in the bidding yet, so it is added to the row of the seat to
        // call. This works only before ReceiveOneBid; afterwards that seat would be the next
        // player's.
        BidBtn_byTray_setPosSizeRotation_etc_bySeat2022(
            tray, seat, rows[static_cast<std::size_t>(seat)], seat == cur ? card : nullptr);
    }
    FlatAlert_toBidCard_inView();
}

void Input_Tray2024_Ctrl::BidBtn_byTray_setPosSizeRotation_etc_bySeat2022(
    const engine::Rect& tray, int seat, const std::vector<Button_BidCard_inTray*>& row,
    Button_BidCard_inTray* card) {
    const bool end = ended();
    // Counts the incoming card too, so the others already make room for it: two cards and a new
    // one are spaced as three, the new one at index 2.
    const int n = static_cast<int>(row.size()) + (card != nullptr ? 1 : 0);
    auto place = [&](Button_BidCard_inTray* one, int j) {
        const engine::Size size = one->get_content_size();
        const engine::Rect r = Geo::calcRect_BidCard_2022(tray, seat, j, n, size, end);
        one->set_rotation(card_rotation(seat));
        if (size.width > 0) one->set_scale_x(r.width() / size.width);
        if (size.height > 0) one->set_scale_y(r.height() / size.height);
        // The rectangle has the size of the unturned card but starts at the corner of the turned
        // one, so width and height change places for East and West. A rectangle at (10, 20) of 40
        // by 60 has its centre at (40, 40).
        if (seat == 1 || seat == 3)
            one->set_position(r.min_x() + r.height() / 2, r.min_y() + r.width() / 2);
        else
            one->set_position(r.min_x() + r.width() / 2, r.min_y() + r.height() / 2);
    };
    for (std::size_t j = 0; j < row.size(); ++j) place(row[j], static_cast<int>(j));
    if (card != nullptr) place(card, static_cast<int>(row.size()));
}

void Input_Tray2024_Ctrl::setRect_Btns_Alert_all() {
    for (int seat = 0; seat < 4; ++seat) setRect_Btns_Alert(seat);
    FlatAlert_toBidCard_inView();
}

void Input_Tray2024_Ctrl::setRect_Btns_Alert(int seat) {
    Button_bb* button = getBtn_SawTheAlert_Seat(seat);
    if (button == nullptr) return;
    button->set_local_z_order(4298);
    button->set_opacity(240);
    button->set_title_color(engine::Color4B(255, 255, 255, 255));
    bool visible = false;
    if (!ended()) {
        // The button goes to an opponent of the alerting pair, on the side where the tray is. An
        // alert by East with the tray still north-east shows North's button; one by South with the
        // tray south-west shows West's.
        const bool southWest = IsOn_TheSouthwestSide();
        const bool eastWest = seat_in_alerts(1) || seat_in_alerts(3);
        const bool northSouth = seat_in_alerts(0) || seat_in_alerts(2);
        switch (seat) {
            case 0:
                visible = eastWest && !southWest;
                break;
            case 2:
                visible = eastWest && southWest;
                break;
            case 1:
                visible = northSouth && !southWest;
                break;
            case 3:
                visible = northSouth && southWest;
                break;
            default:
                break;
        }
        engine::Rect r = Geo::calcRect_Seat(calcRect_ThisTray(), seat, false);
        // The seat's rectangle is adjusted by twice as much along its long side as across it: a
        // seat of 300 by 50 gives e = 10 and changes of -20 and -10.
        const float e = std::min(r.width(), r.height()) / 5;
        if (seat == 0 || seat == 2)
            r = RectFunc_ui::Rect_add_sub(r, engine::Size(-2 * e, -e));
        else
            r = RectFunc_ui::Rect_add_sub(r, engine::Size(-e, -2 * e));
        RectFunc_ui::SetRect_cc_CenterPoint(button, r);
        // Only the title is turned, because the button's rectangle already follows the seat's
        // shape.
        if (engine::Label* title = button->get_title_label())
            title->set_rotation(rotation_facing(seat));
        button->set_title_text(
            KK_CnEn::pickupText_byLag("我看到了提醒||I Saw Alert||<其它>", language()));
    }
    button->set_visible(visible);
}

void Input_Tray2024_Ctrl::FlatAlert_toBidCard_inView() {
    for (engine::Ref<Button_BidCard_inTray>& card : m_vecCards) {
        card->setVisible_Alert_self(false);
        card->setVisible_Alert_pd(false);
    }
    if (ended()) return;
    const int dealer = CSeat_const::dealer_of_board(get_iBoardNum());
    if (dealer < 0) return;
    const int count = static_cast<int>(m_bidList.m_vecBid.size());
    // The lists hold seats, not calls, so a mark belongs to that seat's latest call, found among
    // the last four. With dealer 1 and six calls, indexes 2 to 5 are checked, for seats 3, 0, 1
    // and 2; the first two cards stay unmarked.
    for (int i = std::max(0, count - 4); i < count; ++i) {
        // A card that could not be made leaves fewer cards than calls, and the loop must not read
        // past the last one.
        if (static_cast<std::size_t>(i) >= m_vecCards.size()) break;
        const int seat = (dealer + i) % 4;
        Button_BidCard_inTray* card = m_vecCards[static_cast<std::size_t>(i)].get();
        if (m_seatsAlert_self.isContain(seat)) card->setVisible_Alert_self(true);
        if (m_seatsAlert_pd.isContain(seat)) card->setVisible_Alert_pd(true);
    }
}
