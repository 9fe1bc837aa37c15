// The bidding tray against a scripted peer: calls out and back, alerts and
// their confirmation, the bid box, the lead and result, undo, and answers
// that must not change the tray.
#include <set>

#include "TerminalHarness.h"
#include "TrayBidding.h"
#include "app/HelloWorld.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "dialogs/Dlg_SendMsg_toServer.h"
#include "dialogs/Dlg_Undo.h"
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/TextureCache.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"

namespace test_support {
namespace {

// Fixture for the tray tests: helpers tap the controls as a player would, while the scripted peer
// plays the server. Seats run 0 North, 1 East, 2 South, 3 West; a control turned 180 faces North,
// 270 East and 90 West. A bid is coded 27 + 5 * level + strain with clubs as strain 0, so 1C is 32
// and 7NT is 66; pass, double and redouble follow as 67, 68 and 69.
class Tray : public TerminalTest {
protected:
    void SetUp() override {
        // The base class goes first, because the peer used below belongs to the harness it sets
        // up.
        TerminalTest::SetUp();
        // The server stores each call and echoes it with its alert flag;
        // partner alerts are echoed with their seat.
        peer().answer_with(msg::kBid, [](const Json::Value& req) {
            Json::Value a = answer_message(msg::kBid);
            a[k(key::kBid)] = req[k(key::kBid)];
            // The flag is copied only when the request has it, so an unalerted call comes back
            // without the field rather than with a zero.
            if (req.isMember(k(key::kOwnAlert))) a[k(key::kOwnAlert)] = req[k(key::kOwnAlert)];
            return a;
        });
        // The seat comes back as it was sent, which lets a test wait until that seat turns up in
        // the tray's list of partner alerts.
        peer().answer_with(msg::kPartnerAlert, [](const Json::Value& req) {
            Json::Value a = answer_message(msg::kPartnerAlert);
            a[k(key::kSeat)] = req[k(key::kSeat)];
            return a;
        });
    }

    Input_Tray2024_Ctrl* tray() { return scene()->getInput_Tray2024_Ctrl(); }
    Input_Tray_BidBox_BigWord* box() { return tray()->getInput_Tray_BidBox_BigWord(); }

    // Opens `board` as the server would send it for the tray.
    void open_board(int board, const std::string& bids, bool screen = true, int vul = 0) {
        // Builds the board record by hand. Screen, vulnerability and bidding are left out of the
        // JSON when they are off, zero or empty, so these cases test absent fields and not fields
        // holding a zero.
        Json::Value a = answer_message(msg::kBoardDetail);
        Json::Value record(Json::objectValue);
        record[k(board::kElectronicBidBox)] = 1;
        if (screen) record[k(board::kScreen)] = 1;
        record[k(board::kBoardNum)] = board;
        if (vul != 0) record[k(board::kVul)] = vul;
        if (!bids.empty()) record[k(board::kBidding)] = bids;
        a[k(key::kRecord)] = record;
        peer().answer(msg::kBoardDetail, a);
        // The count is taken before the tap, since requests from earlier openings stay in the
        // list. Without it, opening the same board again could be satisfied by the old request.
        const std::size_t before = sent(msg::kBoardDetail).size();
        scene()->OnBtn_BoardNum_newfunc(board);
        ASSERT_TRUE(wait_sent(msg::kBoardDetail, before + 1));
        ASSERT_TRUE(run_until([&] {
            // The first two conditions may already hold when a board is opened a second time. It
            // is the pending count, checked once the request has been seen, that ties the wait to
            // the new answer.
            return scene()->is_tray_visible() && tray()->get_iBoardNum() == board &&
                   scene()->pending_answers() == 0;
        }));
    }

    void settle() {
        // The answer has to be in before the clock moves, because a call's card starts moving when
        // the answer is handled. Three seconds then cover both that move and the two-second send
        // guard.
        run_until([&] { return scene()->pending_answers() == 0; });
        advance(3);  // the card's move ends; past the send guard
    }

    // Picks `code` in the open bid box (the level run must show it).
    void pick(int code) {
        // Codes from pass upwards have boxes of their own after the seven levels: pass 67 gives
        // box 8, double 68 box 9 and redouble 69 box 10. They need no strain, so one tap completes
        // the pick.
        if (code >= kPass) {
            ASSERT_TRUE(tap(box()->getCheckBox_Level(code - kPass + 8)));
            return;
        }
        // Undoes the bid code. For 3NT, 27 + 15 + 4 = 46: 19 / 5 gives level 3 and 19 % 5 gives
        // strain 4.
        const int level = (code - 27) / 5;
        const int strain = (code - 27) % 5;
        // An opening box shows levels 1 to 4, so a pick of 5C first has to bring up the higher run
        // through the more box.
        if (!box()->getCheckBox_Level(level)->is_visible()) {
            ASSERT_TRUE(tap(box()->getCheckBox_more()));
        }
        // The level goes before the strain, because the strain boxes stay hidden until a level is
        // chosen.
        ASSERT_TRUE(tap(box()->getCheckBox_Level(level)));
        ASSERT_TRUE(tap(box()->getCheckBox_Suit(strain)));
    }

    // The player to call bids `code` through the tray and the server echoes it.
    void bid(int code, bool alert = false) {
        // Kept to recognise the echo: the list grows by one when the server's answer is taken in,
        // not when the send button is tapped.
        const std::size_t calls = tray()->bid_list().m_vecBid.size();
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        ASSERT_TRUE(box()->is_visible());
        pick(code);
        // The alert is ticked after the pick, since choosing a level or a strain clears the alert
        // box.
        if (alert) {
            ASSERT_TRUE(tap(box()->getCheckBox_Alert_()));
        }
        // The button reads OK once a complete call is chosen. With nothing chosen it shows the
        // arrow, and a tap would close the box without sending.
        ASSERT_EQ(box()->getBtn_SureSend_bidbox()->get_title_text(), "OK");
        ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
        // Waits for the echoed call before settling. The next bid() then finds the turn passed on,
        // the card at rest and the send guard expired.
        ASSERT_TRUE(run_until([&] { return tray()->bid_list().m_vecBid.size() == calls + 1; }));
        settle();
    }

    // Seats whose button for acknowledging an alert is showing; an empty set means that no alert
    // is waiting to be seen.
    std::set<int> saw_alert_buttons() {
        std::set<int> seats;
        for (int s = 0; s < 4; ++s)
            if (tray()->getBtn_SawTheAlert_Seat(s)->is_visible()) seats.insert(s);
        return seats;
    }

    engine::Point suit_home(int suit) {
        // Asks the tray's own layout function for the suit box's resting place, so the expected
        // point follows the layout in use and holds no fixed coordinates.
        const engine::Rect r =
            Input_Tray2024_Ctrl::RectFunc_Tray_2024::calcRect_btnSuit_OpenningLead(
                tray()->layout_area(), suit);
        return engine::Point(r.mid_x(), r.mid_y());
    }

    // Number of notes boxes now on the scene, zero when none is open.
    int notes_boxes() { return static_cast<int>(entries("MessageBox_20181012").size()); }
    void close_notes() {
        // Needs an open notes box, as the node is used without a null check. The tap goes to its
        // last child, so this depends on the order in which the box adds its children.
        ASSERT_TRUE(tap(find_node("MessageBox_20181012")->get_children().back()));
    }

    std::vector<int> visible_levels() {
        std::vector<int> levels;
        // Only the seven level boxes are looked at. Boxes 8 to 10 hold pass, double and redouble
        // and are checked apart from the levels.
        for (int n = 1; n <= 7; ++n)
            if (box()->getCheckBox_Level(n)->is_visible()) levels.push_back(n);
        return levels;
    }
    std::vector<int> visible_strains() {
        std::vector<int> strains;
        // Strains 0 to 4 are clubs, diamonds, hearts, spades and notrump. The list is empty until
        // a level is chosen.
        for (int s = 0; s <= 4; ++s)
            if (box()->getCheckBox_Suit(s)->is_visible()) strains.push_back(s);
        return strains;
    }
};

// The pictures decoded ahead after the first frame are all the first
// opening asks for: it decodes no file of its own while the tap waits.
TEST_F(Tray, TheFirstOpeningFindsEveryPictureDecodedAhead) {
    engine::TextureCache& cache = engine::TextureCache::shared();
    // The cache is shared by the whole process and may hold pictures from earlier tests. Clearing
    // it before start() makes the decoding ahead happen again under this test's eyes.
    cache.clear();
    start();
    ASSERT_TRUE(run_until(
        [&] { return !cache.prefetching() && engine::UiThreadQueue::instance().empty(); }));
    // Taken once the prefetch has stopped and the UI queue has drained. Read any earlier, the
    // count could still rise from the prefetch itself and the comparison below would fail for the
    // wrong reason.
    const int decoded = cache.load_count();
    open_board(1, "");
    EXPECT_EQ(cache.load_count(), decoded);
}

// Follows one auction from the deal to the lead. North's 1C is alerted and East must acknowledge
// it before calling. The auction then goes pass, 1NT, pass, 3NT and three passes, eight calls in
// all.
TEST_F(Tray, AWholeAuctionWithAnOwnAlertIsAcknowledgedOnTheRightSideOnly) {
    start();
    open_board(1, "");
    EXPECT_EQ(tray()->getBtn_CallBidBox_()->get_rotation(), 180);  // North deals
    shot("tray-north-to-call-en");

    // The alerted 1C goes through the box and back from the peer. The flag in the echo is what
    // raises the mark on the card and the button before East.
    bid(call(1, 0), true);
    const Json::Value first = sent(msg::kBid)[0];
    EXPECT_EQ(first[k(key::kBoardNum)].asInt(), 1);
    EXPECT_EQ(first[k(key::kBid)].asInt(), call(1, 0));
    EXPECT_EQ(first[k(key::kOwnAlert)].asInt(), 1);
    // No call came before this one, so the bidding field is absent rather than an empty string.
    EXPECT_FALSE(first.isMember(k(key::kBidding)));
    ASSERT_EQ(tray()->bid_cards().size(), 1u);
    EXPECT_TRUE(tray()->bid_cards()[0]->isVisible_Alert_self());
    // North alerted: the tray stays north-east, where East sees the alert.
    EXPECT_FALSE(tray()->IsOn_TheSouthwestSide());
    EXPECT_EQ(saw_alert_buttons(), (std::set<int>{1}));
    EXPECT_EQ(tray()->getBtn_SawTheAlert_Seat(1)->get_title_label()->get_rotation(), 270);
    shot("tray-own-alert-pending-en");

    // Nobody may call while the alert waits.
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    EXPECT_FALSE(box()->is_visible());
    EXPECT_EQ(entries("Label", "Alert status, Cannot bid.").size(), 1u);
    // Told to East, who pressed Bid.
    EXPECT_EQ(find_node("MessageBox_20181012")->get_rotation(), 270);
    close_notes();

    // East's acknowledgement removes the button and the mark together and hands the turn to East.
    // The Bid button now faces 270, and the same tap that was refused above opens the box.
    ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
    EXPECT_TRUE(saw_alert_buttons().empty());
    EXPECT_FALSE(tray()->bid_cards()[0]->isVisible_Alert_self());
    EXPECT_EQ(tray()->getBtn_CallBidBox_()->get_rotation(), 270);  // East
    shot("tray-east-to-call-en");
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    EXPECT_EQ(box()->get_rotation(), 270);
    shot("bidbox-east-en");
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));  // "←": closes only
    EXPECT_FALSE(box()->is_visible());
    advance(3);

    // Starts with East, as North has already called. South is first of the partnership to name
    // notrump, with 1NT, so South stays declarer although North bids the final 3NT.
    for (int code : {kPass, call(1, 4), kPass, call(3, 4), kPass, kPass, kPass}) bid(code);
    const std::vector<Json::Value> calls = sent(msg::kBid);
    ASSERT_EQ(calls.size(), 8u);
    // Each call carries the bidding before it, the own alert included.
    EXPECT_EQ(calls[2][k(key::kBidding)].asString(), std::string("\x20\x21\x43\x20", 4));
    // Each earlier call takes two bytes, its code and then a space, or 0x21 when it was alerted.
    // The last pass follows seven calls, hence 14 bytes; the third call above follows two, 1C
    // alerted and a pass, hence four.
    EXPECT_EQ(calls.back()[k(key::kBidding)].asString().size(), 14u);
    EXPECT_TRUE(tray()->bid_list().IsEnd_Biding());
    EXPECT_FALSE(tray()->getBtn_CallBidBox_()->is_visible());
    EXPECT_TRUE(tray()->getLabel_Title_OpenningLead()->is_visible());
    // South declares 3NT: West leads, and the arrow stands before West.
    EXPECT_TRUE(tray()->getLabel_LeadArrow()->is_visible());
    EXPECT_EQ(tray()->getLabel_LeadArrow()->get_rotation(), 90);
    shot("tray-lead-entry-en");
}

// Tabulates which side the tray lies on after a call. North and East share one side, South and
// West the other. A waiting alert keeps the tray on the side of the player who has to see it, even
// when the next caller sits on the other side.
TEST_F(Tray, TheTraySideFollowsTheCallerAndTheAlertsStillToBeSeen) {
    start();
    struct Case {
        int board;
        std::vector<int> before;
        int code;
        bool alert;
        int partnerAlert;  // seat, or -1
        bool southWest;
        std::set<int> buttons;
    };
    const Case cases[] = {
        // North deals and alerts: East to call, the tray stays north-east.
        {1, {}, call(1, 0), true, -1, false, {1}},
        // West alerts, North to call: the tray stays south-west.
        {1, {call(1, 0), kPass, kPass}, call(1, 3), true, -1, true, {2}},
        // South alerts, West to call: the tray stays with West.
        {1, {call(1, 0), kPass}, call(1, 2), true, -1, true, {3}},
        // East alerts, South to call: the tray stays north-east.
        {1, {call(1, 0)}, call(1, 3), true, -1, false, {0}},
        // No alert: the side of the player to call.
        {1, {}, call(1, 0), false, -1, false, {}},
        {1, {call(1, 0)}, kPass, false, -1, true, {}},
        // East's call alerted by West, South to call: only South may see it.
        {1, {call(1, 0)}, call(1, 3), false, 1, true, {2}},
        // Dealer East (board 2): East alerts, South to call.
        {2, {}, call(1, 1), true, -1, false, {0}},
    };
    for (const Case& c : cases) {
        // The calls in `before` are dealt out clockwise from the dealer, so the seat that makes
        // `code` follows from the board and the length of the list. Three calls on board 1 leave
        // it to West.
        open_board(c.board, bidding(c.before));
        // Feeds the call straight to the tray without the server, so side and buttons are checked
        // at once, before the card has finished moving.
        ASSERT_TRUE(tray()->ReceiveBid_Tray(static_cast<char>(c.code), c.alert));
        if (c.partnerAlert >= 0) {
            ASSERT_TRUE(tray()->Receive_Alert_pd(c.partnerAlert));
        }
        EXPECT_EQ(tray()->IsOn_TheSouthwestSide(), c.southWest) << c.before.size() << " " << c.code;
        EXPECT_EQ(saw_alert_buttons(), c.buttons) << c.before.size() << " " << c.code;
        // Lets the moving card arrive before the next case opens a board over it.
        advance(1);
    }
}

// A partner's alert is asked for by tapping the partner's card across the screen. The confirmation
// faces the player on the tray's side, and the request leaves on OK, not on the tap on the card.
TEST_F(Tray, APartnerAlertIsConfirmedByThePartnerFacingThemAndSentOnlyOnOk) {
    start();
    struct Case {
        std::vector<int> before;
        int card;      // index of the tapped card
        int seat;      // the seat whose call it is
        float facing;  // the confirmation's turn
    };
    const Case cases[] = {
        // North to call, tray north-east: South's call, confirmed by North.
        {{call(1, 0), kPass, call(1, 2), kPass}, 2, 2, 180},
        // South to call, tray south-west: East's call, confirmed by West.
        {{call(1, 0), call(1, 3)}, 1, 1, 90},
    };
    for (const Case& c : cases) {
        open_board(1, bidding(c.before));
        // Requests pile up over the cases, so each case compares with the count at its own start
        // and not with zero.
        const std::size_t before = sent(msg::kPartnerAlert).size();
        // Cancelled first: nothing goes.
        ASSERT_TRUE(tap(tray()->bid_cards()[static_cast<std::size_t>(c.card)].get()));
        // The cast does no check of its own. A missing dialog stays null and is caught by the
        // assertion below, and the type rests on the node's name.
        auto* dlg = static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"));
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->get_rotation(), c.facing);
        EXPECT_EQ(dlg->getLabel_NotesText()->get_string(), "Alert to PD bid?");
        ASSERT_TRUE(tap(dlg->GetButton_cancel()));
        EXPECT_EQ(find_node("Dlg_SendMsg_toServer"), nullptr);

        ASSERT_TRUE(tap(tray()->bid_cards()[static_cast<std::size_t>(c.card)].get()));
        // Looked up again because the first dialog was removed on cancel, and the old pointer must
        // not be used for the second one.
        dlg = static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"));
        ASSERT_NE(dlg, nullptr);
        if (c.seat == 2) shot("partner-alert-confirmation-en");
        // Runs the loop for a while so that a request sent too early, on opening the dialog, would
        // have reached the peer before the count is checked.
        run_for(50);
        EXPECT_EQ(sent(msg::kPartnerAlert).size(), before);
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        ASSERT_TRUE(wait_sent(msg::kPartnerAlert, before + 1));
        const Json::Value req = sent(msg::kPartnerAlert).back();
        EXPECT_EQ(req[k(key::kSeat)].asInt(), c.seat);
        EXPECT_EQ(req[k(key::kBoardNum)].asInt(), 1);
        // The mark follows the peer's echo and not the OK tap, so the seat has to be in the tray's
        // list before the card is looked at.
        ASSERT_TRUE(run_until([&] { return tray()->seats_alert_pd().isContain(c.seat); }));
        EXPECT_TRUE(tray()->bid_cards()[static_cast<std::size_t>(c.card)]->isVisible_Alert_pd());
        settle();
    }
}

// Covers the refusals: a card of a player on the tray's own side brings a notes box naming that
// side, while at a table without a screen the same tap is ignored without a word.
TEST_F(Tray, ACardOnTheTraysOwnSideCannotBeAlertedAndSaysSoInBothLanguages) {
    start();
    open_board(1, bidding({call(1, 0), kPass, call(1, 2)}));  // West to call: south-west
    ASSERT_TRUE(tray()->IsOn_TheSouthwestSide());
    ASSERT_TRUE(tap(tray()->bid_cards()[2].get()));  // South's own side
    EXPECT_EQ(find_node("Dlg_SendMsg_toServer"), nullptr);
    EXPECT_EQ(entries("Label",
                      "The tray is on the south-west side: West's and South's calls cannot be "
                      "alerted here.")
                  .size(),
              1u);
    EXPECT_EQ(find_node("MessageBox_20181012")->get_rotation(), 90);  // West, beside South
    close_notes();
    open_board(1, bidding({call(1, 0)}));  // East to call: north-east
    ASSERT_TRUE(tap(tray()->bid_cards()[0].get()));
    EXPECT_EQ(entries("Label",
                      "The tray is on the north-east side: East's and North's calls cannot be "
                      "alerted here.")
                  .size(),
              1u);
    EXPECT_EQ(find_node("MessageBox_20181012")->get_rotation(), 270);  // East, beside North
    close_notes();
    // Without a screen nothing can be alerted.
    open_board(1, bidding({call(1, 0), kPass}), false);
    ASSERT_TRUE(tap(tray()->bid_cards()[0].get()));
    // With 1C and a pass on the board it is South's turn, so North's card is across the tray and
    // would bring the confirmation if there were a screen. Only the missing screen accounts for
    // the silence here.
    EXPECT_EQ(find_node("Dlg_SendMsg_toServer"), nullptr);
    EXPECT_EQ(notes_boxes(), 0);
    EXPECT_TRUE(sent(msg::kPartnerAlert).empty());
}

// An alert that comes late must still stop the caller. South has the box open when West alerts
// East's 1S; the box closes, and the next tap on Bid gives a notes box instead of the bid box.
TEST_F(Tray, APartnerAlertArrivingWhileTheBidBoxIsOpenClosesIt) {
    start();
    open_board(1, bidding({call(1, 0), call(1, 3)}));
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    ASSERT_TRUE(box()->is_visible());
    ASSERT_TRUE(tray()->Receive_Alert_pd(1));
    EXPECT_FALSE(box()->is_visible());
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    EXPECT_FALSE(box()->is_visible());
    EXPECT_EQ(notes_boxes(), 1);
}

// Checks the box against the rules of the auction. When no more than five levels are still legal
// they are shown together; otherwise four are shown along with the more box. After 1NT six remain,
// so 2 to 5 and more; after 2NT five remain, so 3 to 7 without it.
TEST_F(Tray, TheBidBoxOffersOnlyLegalCalls) {
    start();
    struct Case {
        std::vector<int> before;
        std::vector<int> levels;
        bool more;
        bool dbl;
        bool redbl;
    };
    // A double needs an undoubled bid by the other side, and a redouble needs a double by the
    // other side. After 1C, double and pass West gets neither, since the double is partner's.
    // After 7NT no level is left, yet a double is still offered.
    const Case cases[] = {
        {{}, {1, 2, 3, 4}, true, false, false},
        {{call(1, 0)}, {1, 2, 3, 4}, true, true, false},
        {{call(1, 0), kPass}, {1, 2, 3, 4}, true, false, false},  // partner's call
        {{call(1, 0), kDouble}, {1, 2, 3, 4}, true, false, true},
        {{call(1, 0), kDouble, kPass}, {1, 2, 3, 4}, true, false, false},
        {{call(2, 4)}, {3, 4, 5, 6, 7}, false, true, false},
        {{call(4, 2)}, {4, 5, 6, 7}, false, true, false},
        {{call(1, 4)}, {2, 3, 4, 5}, true, true, false},
        {{call(7, 4)}, {}, false, true, false},
        {{call(7, 4), kDouble}, {}, false, false, true},
    };
    for (const Case& c : cases) {
        open_board(1, bidding(c.before));
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        ASSERT_TRUE(box()->is_visible());
        EXPECT_EQ(visible_levels(), c.levels) << c.before.size();
        EXPECT_EQ(box()->getCheckBox_more()->is_visible(), c.more);
        // Pass is legal at every turn of an open auction, so box 8 shows in all the cases.
        EXPECT_TRUE(box()->getCheckBox_Level(8)->is_visible());
        EXPECT_EQ(box()->getCheckBox_Level(9)->is_visible(), c.dbl) << c.before.size();
        EXPECT_EQ(box()->getCheckBox_Level(10)->is_visible(), c.redbl) << c.before.size();
        EXPECT_TRUE(visible_strains().empty());
        EXPECT_EQ(box()->getBtn_SureSend_bidbox()->get_title_text(), "←");
        // The size is tested first because the opening case has no element to read. One case is
        // enough for the taps below: after 1C the lowest level is still open with a strain
        // missing.
        if (c.before.size() == 1 && c.before[0] == call(1, 0)) {
            // At level 1 clubs is gone; at level 2 every strain is back.
            ASSERT_TRUE(tap(box()->getCheckBox_Level(1)));
            EXPECT_EQ(visible_strains(), (std::vector<int>{1, 2, 3, 4}));
            ASSERT_TRUE(tap(box()->getCheckBox_Level(2)));
            EXPECT_EQ(visible_strains(), (std::vector<int>{0, 1, 2, 3, 4}));
            // The pick is complete here: level 2 with strain 3 gives 27 + 10 + 3 = 40, and the
            // button changes from the arrow to OK.
            ASSERT_TRUE(tap(box()->getCheckBox_Suit(3)));
            EXPECT_EQ(box()->getBid_Selected(), call(2, 3));
            EXPECT_EQ(box()->getBtn_SureSend_bidbox()->get_title_text(), "OK");
            // The more-levels box clears the pick, and the send button says so.
            ASSERT_TRUE(tap(box()->getCheckBox_more()));
            EXPECT_EQ(visible_levels(), (std::vector<int>{5, 6, 7}));
            EXPECT_TRUE(visible_strains().empty());
            EXPECT_EQ(box()->getBid_Selected(), 0);
            EXPECT_EQ(box()->getBtn_SureSend_bidbox()->get_title_text(), "←");
            shot("bidbox-more-levels-en");
            // With the pick cleared the button only closes the box, so nothing may have reached
            // the peer.
            ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
            EXPECT_FALSE(box()->is_visible());
            EXPECT_TRUE(sent(msg::kBid).empty());
        }
        if (c.before.empty()) shot("bidbox-opening-north-en");
        advance(3);
    }
}

TEST_F(Tray, TheAlertBoxIsClearedByEveryNewPickAndAbsentWithoutAScreen) {
    start();
    open_board(1, "");
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    ASSERT_TRUE(box()->getCheckBox_Alert_()->is_visible());
    ASSERT_TRUE(tap(box()->getCheckBox_Level(1)));
    ASSERT_TRUE(tap(box()->getCheckBox_Alert_()));
    // Choosing the strain is a new pick after the alert was ticked. The tick must go, or an alert
    // meant for one call could travel with another.
    ASSERT_TRUE(tap(box()->getCheckBox_Suit(4)));
    EXPECT_FALSE(box()->getCheckBox_Alert_()->is_selected());
    ASSERT_TRUE(tap(box()->getCheckBox_Alert_()));
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(wait_sent(msg::kBid));
    // The second tick came after the last pick and is therefore the one that is sent.
    EXPECT_EQ(sent(msg::kBid)[0][k(key::kOwnAlert)].asInt(), 1);
    settle();

    open_board(2, "", false);
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    EXPECT_FALSE(box()->getCheckBox_Alert_()->is_visible());
    // Sets the tick by code, as a hidden box cannot be tapped. At a table without a screen the
    // request must still go out without the alert field.
    box()->getCheckBox_Alert_()->set_selected(true);  // left over from before
    ASSERT_TRUE(tap(box()->getCheckBox_Level(8)));
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(wait_sent(msg::kBid, 2));
    EXPECT_FALSE(sent(msg::kBid)[1].isMember(k(key::kOwnAlert)));
}

// Guards against a double tap that would send two calls for one turn. The guard goes by time: one
// second after the send it refuses, two seconds after, the same tap goes through.
TEST_F(Tray, TheSendGuardRefusesTheSameTurnTwiceWithinTwoSeconds) {
    start();
    open_board(1, "");
    advance(1);
    // The server takes the calls but has not answered yet: North's turn
    // stays open, and North's Bid button with it.
    peer().set_responder([](const Json::Value&) { return ScriptedPeer::Reply{}; });
    // North passes, and as no echo arrives the bid list stays empty and the turn does not move on.
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    pick(kPass);
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(wait_sent(msg::kBid, 1));
    // Within the guard the box opens again but its send does nothing.
    advance(1);
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    pick(kPass);
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    // A refused send leaves the box open with its pick, so the tap further down works without
    // choosing again.
    EXPECT_TRUE(box()->is_visible());
    // Gives a wrongly sent second call time to reach the peer, as a count read straight after the
    // tap could miss it.
    run_for(50);
    EXPECT_EQ(sent(msg::kBid).size(), 1u);
    advance(1);
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    EXPECT_FALSE(box()->is_visible());
    ASSERT_TRUE(wait_sent(msg::kBid, 2));
}

// The send guard must hold back a repeat of the same turn and not the next player. East opens the
// box while North's card is moving, and the new layout on its arrival must leave East's box alone.
TEST_F(Tray, TheNextPlayerCallsAtOnceEvenWhileTheLastCardIsStillMoving) {
    start();
    open_board(1, "");
    advance(3);
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    pick(kPass);
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    // Waits for the echo alone and not for settle(), which would let the card arrive and the guard
    // run out, the two things this test needs still going on.
    ASSERT_TRUE(run_until([&] { return tray()->bid_list().m_vecBid.size() == 1; }));
    // North's card is on its way; East opens the box at once, facing East.
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    ASSERT_TRUE(box()->is_visible());
    EXPECT_EQ(box()->get_rotation(), 270);
    // The card arrives and the tray is laid out again, the Bid button now
    // before East: the box East opened stays.
    advance(0.5);
    EXPECT_EQ(tray()->getBtn_CallBidBox_()->get_rotation(), 270);
    EXPECT_TRUE(box()->is_visible());
    // Well within two seconds of North's call, East's own goes out.
    pick(call(1, 0));
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    EXPECT_FALSE(box()->is_visible());
    ASSERT_TRUE(wait_sent(msg::kBid, 2));
    EXPECT_EQ(sent(msg::kBid)[1][k(key::kBid)].asInt(), call(1, 0));
    // Both calls are now in the list, so East's was taken as a new turn although North's had been
    // sent less than two seconds earlier.
    ASSERT_TRUE(run_until([&] { return tray()->bid_list().m_vecBid.size() == 2; }));
}

// A send that fails leaves everything as it was: box open, pick kept, no card drawn. It must not
// start the send guard either, since the second try follows without moving the clock.
TEST_F(Tray, ACallThatCannotBeSentStaysChosenAndNothingIsDrawn) {
    start();
    open_board(1, "");
    advance(3);
    scene()->setting().set_strServerIP(loopback_address());  // nobody listens there
    ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
    pick(call(1, 2));
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    EXPECT_TRUE(box()->is_visible());
    EXPECT_EQ(box()->getBid_Selected(), call(1, 2));
    EXPECT_TRUE(tray()->bid_cards().empty());
    EXPECT_EQ(entries("Label", "Not connect to Scoring server.").size(), 1u);
    close_notes();
    // Sent again at once, once the server can be reached.
    scene()->setting().set_strServerIP(peer_address());
    ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(run_until([&] { return tray()->bid_cards().size() == 1; }));
}

// The tray checks an answer before using it. The board must match, the call must be a real code
// from 32 to 69 and the seat must be one of the four; otherwise the bid list, the alerts and the
// fast undo mark stay as they were.
TEST_F(Tray, AnswersThatDoNotBelongToTheTrayChangeNothing) {
    start();
    // South deals board 3 and has bid 1C, so the list holds one call and West is next. A stray
    // answer taken as genuine would make it two.
    open_board(3, bidding({call(1, 0)}));
    Json::Value stray = answer_message(msg::kBid);
    struct Case {
        int board;  // the board the request named
        int code;
    };
    // Another board; a code that would become a pass as a byte; no call.
    for (const Case& c : {Case{4, kPass}, Case{3, 323}, Case{3, 0}, Case{3, 70}, Case{3, 31}}) {
        // The case is captured by value, since the responder stays with the peer and may run after
        // the loop variable has moved on. Code 323 is 256 + 67 and would shrink to a pass in one
        // byte; 70 lies just above redouble and 31 just below 1C.
        peer().answer_with(msg::kBid, [c](const Json::Value&) {
            Json::Value a = answer_message(msg::kBid);
            a[k(key::kBid)] = c.code;
            return a;
        });
        // Sent through the scene and not the bid box, because the box could not name another
        // board. The sent pass is the same in every case; what differs is the board it names and
        // the code that comes back.
        ASSERT_TRUE(scene()->Send_Bid(c.board, kPass, false, ""));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_EQ(tray()->bid_list().m_vecBid.size(), 1u) << c.board << " " << c.code;
    }
    // The mark goes up when a call is taken in, so it must still be down after five refused
    // answers.
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
    // A partner alert for another board, or for no seat.
    for (const Case& c : {Case{4, 1}, Case{3, 7}, Case{3, -1}}) {
        peer().answer_with(msg::kPartnerAlert, [c](const Json::Value&) {
            Json::Value a = answer_message(msg::kPartnerAlert);
            a[k(key::kSeat)] = c.code;
            return a;
        });
        // The message is put together by hand because the dialog offers no way to name a foreign
        // board. Here the `code` of the case is the seat in the answer: 7 and -1 are outside 0 to
        // 3, while seat 1 is good but comes for board 4.
        CommMsg_kk msg(msg::kPartnerAlert);
        scene()->BuildCommMsg_recorderBaseData(&msg, "", 0);
        JsonFunc_std::Add_int_(&msg, key::kBoardNum, c.board);
        ASSERT_TRUE(scene()->SendMessage_toServer(&msg));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        EXPECT_TRUE(tray()->seats_alert_pd().m_vecNum.empty()) << c.code;
    }
    // A board answer for a board that was not asked for leaves the tray.
    Json::Value other = answer_message(msg::kBoardDetail);
    other[k(key::kRecord)][k(board::kElectronicBidBox)] = 1;
    other[k(key::kRecord)][k(board::kBoardNum)] = 9;
    peer().answer(msg::kBoardDetail, other);
    // The board button is tapped directly, as open_board() would replace the answer prepared above
    // and wait for a board that must not open.
    scene()->OnBtn_BoardNum_newfunc(3);
    ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
    EXPECT_EQ(tray()->get_iBoardNum(), 3);

    // After the last pass a stray pass does not turn the contract into a
    // passed-out board.
    open_board(3, bidding({call(1, 0), kPass, kPass, kPass}));
    peer().answer_with(msg::kBid, [](const Json::Value&) {
        Json::Value a = answer_message(msg::kBid);
        a[k(key::kBid)] = kPass;
        return a;
    });
    ASSERT_TRUE(scene()->Send_Bid(3, kPass, false, ""));
    ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
    // The auction ended with 1C and three passes. A fifth call would leave the list longer than a
    // finished auction can be, so the count must stay at four.
    EXPECT_EQ(tray()->bid_list().m_vecBid.size(), 4u);
    EXPECT_FALSE(tray()->bid_list().IsAllPass());
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
}

// An alert belongs to the showing of a board and not to the board itself. North's call gets both
// an own and a partner alert here, so both lists have something to lose on reopening.
TEST_F(Tray, ReopeningABoardEmptiesTheAlerts) {
    start();
    open_board(1, "");
    bid(call(1, 0), true);
    ASSERT_TRUE(tray()->Receive_Alert_pd(0));
    ASSERT_FALSE(saw_alert_buttons().empty());
    open_board(1, bidding({call(1, 0)}));
    EXPECT_TRUE(tray()->seats_alert_self().m_vecNum.empty());
    EXPECT_TRUE(tray()->seats_alert_pd().m_vecNum.empty());
    EXPECT_TRUE(saw_alert_buttons().empty());
    for (const auto& card : tray()->bid_cards()) {
        EXPECT_FALSE(card->isVisible_Alert_self());
        EXPECT_FALSE(card->isVisible_Alert_pd());
    }
}

// Four passes leave no contract, so the tray skips lead and result and offers OK at once. The
// record still goes to the server, with fixed values in the fields that do not apply.
TEST_F(Tray, APassedOutBoardShowsOkAtOnceAndSendsNoLeadAndNoResult) {
    start();
    open_board(5, bidding({kPass, kPass, kPass, kPass}));
    EXPECT_FALSE(tray()->getBtn_CallBidBox_()->is_visible());
    EXPECT_FALSE(tray()->getLabel_Title_OpenningLead()->is_visible());
    EXPECT_FALSE(tray()->getLabel_LeadArrow()->is_visible());
    ASSERT_TRUE(tray()->getBtn_Send_OK()->is_visible());
    ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
    auto* check = static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->getLabel_Notes()->get_string(), "5 : all pass");
    ASSERT_TRUE(tap(check->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kBoardInput));
    // The whole record is compared, so an extra field fails the test just as a wrong one does. A
    // passed-out board goes with declarer -1, no lead card and result 7.
    const Json::Value req = sent(msg::kBoardInput)[0];
    Json::Value expected(Json::objectValue);
    expected[k(key::kInputBoardNum)] = 5;
    expected[k(key::kInputDeclarer)] = -1;
    expected[k(key::kInputLead)] = CCard_brg::kNoCard;
    expected[k(key::kInputResult)] = 7;
    EXPECT_EQ(req[k(key::kRecord)], expected) << req.toStyledString();
    EXPECT_EQ(req[k(key::kRecorderNum)].asInt(), 1);
    EXPECT_EQ(req[k(key::kJoinCode)].asString(), "DEMO2026");
}

// Opens a finished auction and walks through the entry: suit, rank, result, check, send. Each step
// appears once the one before is done. North declares 1S, so the lead comes from East.
TEST_F(Tray, AnEndedBoardGoesStraightToTheLeadAndTheResultIsSentAfterTheCheck) {
    start();
    // West deals board 4: 1S by North (2nd call), doubled by East.
    open_board(4, bidding({kPass, call(1, 3), kDouble, kPass, kPass, kPass}));
    EXPECT_FALSE(tray()->getBtn_CallBidBox_()->is_visible());
    ASSERT_TRUE(tray()->getLabel_Title_OpenningLead()->is_visible());
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(tray()->getCheckBox_Openning_suit(s)->is_visible());
    // Ranks stay hidden until a suit is chosen; no lead card can be put together from a rank
    // alone.
    EXPECT_FALSE(tray()->getCheckBox_Openning_Rank(14)->is_visible());
    EXPECT_FALSE(tray()->getBtn_Send_OK()->is_visible());

    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(2)));  // hearts
    for (int r = 2; r <= 14; ++r) EXPECT_TRUE(tray()->getCheckBox_Openning_Rank(r)->is_visible());
    // A K Q J 10 across the top row.
    EXPECT_LT(tray()->getCheckBox_Openning_Rank(14)->get_position().x,
              tray()->getCheckBox_Openning_Rank(10)->get_position().x);
    // Heights grow upwards in the scene, so the larger y places the ace in the row above the nine.
    EXPECT_GT(tray()->getCheckBox_Openning_Rank(14)->get_position().y,
              tray()->getCheckBox_Openning_Rank(9)->get_position().y);
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(12)));
    EXPECT_EQ(tray()->getLabel_Openning_suit(2)->get_string(), "Q");
    // A lead card is coded 46 + 13 * suit + rank, with clubs as suit 0 and the ace as 14. The
    // queen of hearts is 46 + 26 + 12 = 84.
    EXPECT_EQ(tray()->getCard_lead_fromCheckBox(), 46 + 13 * 2 + 12);
    // After the choice only the led card is left on the table: the rank boxes and the other suits
    // go, and the chosen suit box carries the rank in its label.
    EXPECT_FALSE(tray()->getCheckBox_Openning_Rank(12)->is_visible());
    EXPECT_FALSE(tray()->getCheckBox_Openning_suit(0)->is_visible());
    advance(1);
    EXPECT_TRUE(tray()->getBtn_HideTray_()->is_visible());
    // The queen of hearts lies before East, the leader.
    EXPECT_EQ(tray()->getCheckBox_Openning_suit(2)->get_position(),
              tray()->getLabel_LeadArrow()->get_position());
    EXPECT_TRUE(tray()->getLabel_Title_Result()->is_visible());
    // A lead without a result cannot be sent yet, so OK waits for the next choice.
    EXPECT_FALSE(tray()->getBtn_Send_OK()->is_visible());
    shot("tray-result-entry-cover-en");

    // At level 1 the boxes run make, +1 to +6, then -1 to -7, so box 13 is 6 - 13 = -7.
    ASSERT_TRUE(tap(tray()->getCheckBox_Result_(13)));  // -7
    EXPECT_EQ(tray()->getResult_fromCheckBox(), -7);
    ASSERT_TRUE(tray()->getBtn_Send_OK()->is_visible());
    // A result can be taken back.
    ASSERT_TRUE(tap(tray()->getCheckBox_Result_(13)));
    EXPECT_FALSE(tray()->getBtn_Send_OK()->is_visible());
    ASSERT_TRUE(tap(tray()->getCheckBox_Result_(2)));  // +2
    ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
    auto* check = static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->get_rotation(), 90);
    const std::string text = check->getLabel_Notes()->get_string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // board 4, declarer North, level 1. The rest of the wording is left open.
    EXPECT_EQ(text.rfind("4 : N 1", 0), 0u) << text;
    // Cancel keeps the entry; OK sends it.
    ASSERT_TRUE(tap(check->GetButton_cancel()));
    EXPECT_TRUE(sent(msg::kBoardInput).empty());
    EXPECT_EQ(tray()->getResult_fromCheckBox(), 2);
    ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
    ASSERT_TRUE(tap(static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure"))->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kBoardInput));
    Json::Value expected(Json::objectValue);
    expected[k(key::kInputBoardNum)] = 4;
    // The declarer goes as -1 here too, although the check dialog names North.
    expected[k(key::kInputDeclarer)] = -1;
    expected[k(key::kInputLead)] = 46 + 13 * 2 + 12;
    expected[k(key::kInputResult)] = 2;
    EXPECT_EQ(sent(msg::kBoardInput)[0][k(key::kRecord)], expected);
}

// There are fourteen boxes at each level, one for every number of tricks from none to thirteen.
// After make come 7 - level overtricks, then 6 + level undertricks; at level 4 that is three and
// ten.
TEST_F(Tray, TheResultBoxesFollowTheContractLevel) {
    start();
    struct Case {
        int level;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {1, {"make", "+1", "+2", "+3", "+4", "+5", "+6", "-1", "-2", "-3", "-4", "-5", "-6", "-7"}},
        {7,
         {"make", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10", "-11", "-12",
          "-13"}},
        {4,
         {"make", "+1", "+2", "+3", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10"}},
    };
    for (const Case& c : cases) {
        open_board(1, bidding({call(c.level, 2), kPass, kPass, kPass}));
        // The result boxes come only after the lead, so a suit and a rank are chosen first in each
        // case.
        EXPECT_FALSE(tray()->getCheckBox_Result_(0)->is_visible());
        ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(0)));
        ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(2)));
        // Inside this loop `k` is the box number and hides the key helper of the same name, so
        // JSON keys cannot be read here.
        for (int k = 0; k < 14; ++k) {
            EXPECT_TRUE(tray()->getCheckBox_Result_(k)->is_visible());
            EXPECT_EQ(tray()->getLabel_Result_(k)->get_string(),
                      c.labels[static_cast<std::size_t>(k)]);
        }
        // Make is written in red and the heaviest defeat in dark blue. Boxes 0 and 13 have these
        // meanings at all three levels, which is why the colours are checked on them.
        EXPECT_EQ(tray()->getLabel_Result_(0)->get_text_color(), engine::Color4B(192, 0, 0, 255));
        EXPECT_EQ(tray()->getLabel_Result_(13)->get_text_color(), engine::Color4B(0, 0, 144, 255));
        advance(1);
    }
}

// Tapping the cover takes back the lead together with the result that was entered after it. The
// suit box, which had moved to the leader's place, has to return to its home.
TEST_F(Tray, TheCoverStartsTheLeadAgain) {
    start();
    open_board(1, bidding({call(2, 3), kPass, kPass, kPass}));
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(1)));
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(14)));
    advance(1);
    ASSERT_TRUE(tray()->getBtn_HideTray_()->is_visible());
    ASSERT_TRUE(tap(tray()->getCheckBox_Result_(0)));
    // Worked out from the layout before the cover is tapped, then compared with where the suit box
    // really ends up.
    const engine::Point home = suit_home(1);
    ASSERT_TRUE(tap(tray()->getBtn_HideTray_()));
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(tray()->getCheckBox_Openning_suit(s)->is_visible());
        EXPECT_FALSE(tray()->getCheckBox_Openning_suit(s)->is_selected());
    }
    EXPECT_EQ(tray()->getCheckBox_Openning_suit(1)->get_position(), home);
    // No lead is chosen: 47 lies below 48, the code of the lowest real card, 46 + 13 * 0 + 2.
    EXPECT_EQ(tray()->getCard_lead_fromCheckBox(), 47);
    EXPECT_FALSE(tray()->getCheckBox_Result_(0)->is_visible());
    EXPECT_FALSE(tray()->getBtn_Send_OK()->is_visible());
    EXPECT_TRUE(tray()->getLabel_Title_OpenningLead()->is_visible());
}

// A call just taken in sets the fast mark, which lets one undo through without the TD's password.
// Sending that undo uses the mark up, and the following one must carry the password instead.
TEST_F(Tray, UndoRightAfterACallNeedsNoPasswordAndTheNextOneDoes) {
    start();
    Json::Value done = answer_message(msg::kNotes);
    done["pub_Notes"] = "Undone";
    peer().answer(msg::kUndo, done);
    open_board(7, "");
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
    bid(call(1, 1));
    ASSERT_TRUE(Dlg_Undo::m_bUndo_fast);
    EXPECT_EQ(scene()->tray_board(), 7);

    Dlg_Undo* dlg = scene()->getDlg_Undo();
    ASSERT_NE(dlg, nullptr);
    dlg->ImportData_and_ShowDlg_Undo(scene()->tray_board());
    // The dialog reads the mark when it is shown, so the password row is left out here and comes
    // back below.
    EXPECT_FALSE(dlg->getLabel_Title_Password()->is_visible());
    EXPECT_FALSE(dlg->getEditBox_Password()->is_visible());
    EXPECT_EQ(dlg->getLabel_DlgTitle1()->get_string(), "  Bid undo  7");
    shot("undo-fast-en");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kUndo));
    const Json::Value fast = sent(msg::kUndo)[0];
    EXPECT_EQ(fast[k(key::kBoardNum)].asInt(), 7);
    EXPECT_EQ(fast[k(key::kFastUndo)].asInt(), 1);
    // The two ways exclude each other: a fast undo carries the fast flag and no password field, a
    // guarded one the password and no fast flag.
    EXPECT_FALSE(fast.isMember(k(key::kTdPassword)));
    // The mark falls when the request is sent, without waiting for the server's notes.
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
    ASSERT_TRUE(run_until([&] { return notes_boxes() == 1; }));
    close_notes();

    // The next undo before another call asks for the TD's password; the
    // menu's Undo names the tray's board.
    ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
    ASSERT_TRUE(tap(find_node("Button", "Undo")));
    dlg = static_cast<Dlg_Undo*>(find_node("Dlg_Undo"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->getLabel_DlgTitle1()->get_string(), "  Bid undo  7");
    EXPECT_TRUE(dlg->getLabel_Title_Password()->is_visible());
    ASSERT_TRUE(dlg->getEditBox_Password()->is_visible());
    EXPECT_EQ(dlg->getEditBox_Password()->get_font_color(), engine::Color4B(0, 0, 0, 255));
    ASSERT_TRUE(tap(dlg->getEditBox_Password()));
    ASSERT_TRUE(type("td-secret"));
    // The edit box must not put the typed password on the scene as plain text, although the
    // request below carries it unchanged.
    EXPECT_TRUE(entries("EditBox", "td-secret").empty());
    shot("undo-password-en");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kUndo, 2));
    const Json::Value guarded = sent(msg::kUndo)[1];
    EXPECT_EQ(guarded[k(key::kBoardNum)].asInt(), 7);
    EXPECT_EQ(guarded[k(key::kTdPassword)].asString(), "td-secret");
    EXPECT_FALSE(guarded.isMember(k(key::kFastUndo)));
}

// The mark is used up by a request that went out and not by the tap on OK. If the server cannot be
// reached the dialog stays and the player can try again without a password.
TEST_F(Tray, AnUndoThatCannotBeSentKeepsTheDialogAndTheFastMark) {
    start();
    open_board(7, "");
    bid(kPass);
    scene()->setting().set_strServerIP(loopback_address());  // nobody listens there
    Dlg_Undo* dlg = scene()->getDlg_Undo();
    dlg->ImportData_and_ShowDlg_Undo(scene()->tray_board());
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(find_node("Dlg_Undo"), dlg);
    EXPECT_TRUE(Dlg_Undo::m_bUndo_fast);
    // Opening a board clears the mark.
    scene()->setting().set_strServerIP(peer_address());
    close_notes();
    ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    open_board(7, bidding({kPass}));
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
}

// Without a dealer no seat can be given to a call. The calls still go into the list, but no card
// is drawn and nobody is asked to bid.
TEST_F(Tray, ABoardWithoutADealerGetsNoCardsAndNoBidBox) {
    start();
    // Not reachable through the board buttons (the main scene opens no
    // board below 1), so the tray is opened directly.
    BidList_data_zr bids;
    bids.BidList_2_str(bidding({call(1, 0), kPass}), false);
    tray()->ShowWnd_Tray_ExternalCall(PublicFunc_ui::getcalcRect_Screen(), 0, 0, bids, true);
    EXPECT_TRUE(tray()->bid_cards().empty());
    EXPECT_FALSE(tray()->getBtn_CallBidBox_()->is_visible());
    // Calls the click handler directly, since the hidden button cannot be tapped. The handler
    // itself has to refuse to open the box.
    tray()->OnClick_btn(Input_Tray2024_Ctrl::kBtnCallBidBox);
    EXPECT_FALSE(box()->is_visible());
    // The call is accepted and answered with true; what is missing is its card, both now and after
    // the time a moving card would need.
    EXPECT_TRUE(tray()->ReceiveBid_Tray(kPass, false));
    EXPECT_TRUE(tray()->bid_cards().empty());
    advance(1);
    EXPECT_TRUE(tray()->bid_cards().empty());
}

// The last pass takes effect in two steps. Alerts go and the lead entry shows at once, while the
// seat strips shrink and the lead arrow appears when the card lands. A card removed on the way
// must not set off that second step.
TEST_F(Tray, TheLastPassShowsTheLeadAtOnceAndTheEndedTrayWhenItsCardArrives) {
    start();
    open_board(1, bidding({call(1, 0), kPass, kPass}));
    ASSERT_TRUE(tray()->Receive_Alert_pd(0));
    ASSERT_FALSE(saw_alert_buttons().empty());
    // Measured before the last pass, as the reference for both checks on the strips: still equal
    // while the card moves, smaller once it has arrived.
    const float bidding_height = tray()->getLayout_SeatTitle(0)->get_content_size().height;
    ASSERT_TRUE(tray()->ReceiveBid_Tray(kPass, false));
    // At once: no alert buttons or marks, the lead entry shown.
    EXPECT_TRUE(saw_alert_buttons().empty());
    for (const auto& card : tray()->bid_cards()) EXPECT_FALSE(card->isVisible_Alert_pd());
    EXPECT_TRUE(tray()->getLabel_Title_OpenningLead()->is_visible());
    // The card still moves: the strips keep their bidding shape until it
    // arrives.
    engine::Ref<Button_BidCard_inTray> moving = tray()->bid_cards().back();
    EXPECT_GT(moving->number_of_running_actions(), 0u);
    EXPECT_EQ(tray()->getLayout_SeatTitle(0)->get_content_size().height, bidding_height);
    advance(1);
    EXPECT_LT(tray()->getLayout_SeatTitle(0)->get_content_size().height, bidding_height);
    EXPECT_TRUE(tray()->getLabel_LeadArrow()->is_visible());

    // A card removed while it moves stops moving and never arrives.
    open_board(1, bidding({call(1, 0)}));
    ASSERT_TRUE(tray()->ReceiveBid_Tray(kPass, false));
    // The counted reference keeps the card alive after the tray drops it, so its actions and
    // parent can still be read below.
    moving = tray()->bid_cards().back();
    ASSERT_GT(moving->number_of_running_actions(), 0u);
    // Draws the cards afresh from the bid list. The card on its way is taken off the scene and a
    // new one stands in for it, which gives two cards for two calls.
    tray()->Show_Tray_BidList();
    EXPECT_EQ(moving->number_of_running_actions(), 0u);
    EXPECT_EQ(moving->get_parent(), nullptr);
    EXPECT_EQ(tray()->bid_cards().size(), 2u);
}

// The same rule as for calls and undos: a confirmation that could not be sent keeps its dialog,
// and the alert is not entered in the tray's list. A second OK on that dialog goes through once
// the server is reachable.
TEST_F(Tray, AnAlertConfirmationThatCannotBeSentStaysOpenToBeSentAgain) {
    start();
    open_board(1, bidding({call(1, 0), kPass, call(1, 2), kPass}));
    scene()->setting().set_strServerIP(loopback_address());  // nobody listens there
    ASSERT_TRUE(tap(tray()->bid_cards()[2].get()));
    auto* dlg = static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(find_node("Dlg_SendMsg_toServer"), dlg);
    EXPECT_TRUE(tray()->seats_alert_pd().m_vecNum.empty());
    close_notes();
    scene()->setting().set_strServerIP(peer_address());
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return tray()->seats_alert_pd().isContain(2); }));
    EXPECT_EQ(find_node("Dlg_SendMsg_toServer"), nullptr);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// The same tray for a Chinese table, and the long auction that squeezes the
// cards: the pictures the players would see.
class TrayLooks : public Tray {
protected:
    // Replaces the harness's language with code 0, which gives the Chinese pictures; the test
    // below sets code 1 for the English ones.
    int language() const override { return language_; }
    int language_ = 0;

    // 30 calls that keep the bidding open: a bid and two passes, ten times.
    static std::vector<int> long_auction() {
        std::vector<int> calls;
        // The ten bids climb from 1C to 1NT and on from 2C to 2NT: i = 7 gives level 1 + 7 / 5 = 2
        // and strain 2, so 2H. Two passes after each stay one short of the three that would end
        // the auction.
        for (int i = 0; i < 10; ++i) {
            calls.push_back(call(1 + i / 5, i % 5));
            calls.push_back(kPass);
            calls.push_back(kPass);
        }
        return calls;
    }

    // Takes one set of pictures in the current language, from the first call to the final check.
    // The suffix keeps the sets apart. It ends with the check dialog still open, so a caller has
    // to close that before going on.
    void look(const std::string& suffix) {
        open_board(1, "", true, 1);
        shot("tray-north-to-call-" + suffix);
        bid(call(1, 0), true);
        shot("tray-own-alert-pending-" + suffix);
        ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        shot("bidbox-east-" + suffix);
        ASSERT_TRUE(tap(box()->getCheckBox_Level(1)));
        shot("bidbox-east-level-1-" + suffix);
        ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
        advance(3);

        open_board(1, bidding({call(1, 0), kPass, call(1, 2), kPass}));
        ASSERT_TRUE(tap(tray()->bid_cards()[2].get()));
        shot("partner-alert-confirmation-" + suffix);
        // If the dialog is missing, null is handed to tap() instead of being used to look up the
        // button, so the failure shows at this step.
        ASSERT_TRUE(tap(find_node("Dlg_SendMsg_toServer") != nullptr
                            ? static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"))
                                  ->GetButton_sure()
                            : nullptr));
        ASSERT_TRUE(run_until([&] { return tray()->seats_alert_pd().isContain(2); }));
        settle();
        shot("tray-partner-alert-pending-" + suffix);

        // Thirty cards on one tray, with a vulnerability set: the crowded case that the next test
        // measures.
        open_board(2, bidding(long_auction()), true, 3);
        shot("tray-long-auction-" + suffix);
        open_board(3, bidding({call(4, 2), kPass, kPass, kDouble, kRedouble, kPass, kPass, kPass}));
        shot("tray-lead-entry-" + suffix);
        ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(3)));
        shot("tray-lead-ranks-" + suffix);
        ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(10)));
        advance(1);
        // At level 4 three overtricks follow make, so box 4 is the first undertrick, -1.
        ASSERT_TRUE(tap(tray()->getCheckBox_Result_(4)));
        shot("tray-result-entry-cover-" + suffix);
        ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
        shot("tray-east-west-check-" + suffix);
    }
};

TEST_F(TrayLooks, TheTrayInChineseAndInEnglish) {
    start();
    look("zh");
    // Closes the check dialog left by the first round, which would otherwise lie over the tray
    // while the second set is taken.
    ASSERT_TRUE(tap(static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure"))->GetButton_cancel()));
    scene()->setting().set_iLanguageCode_(1);
    look("en");
}

// Measures the cards of the thirty-call auction against their strips. East deals, so East and
// South hold eight cards each, West and North seven.
TEST_F(TrayLooks, ALongAuctionKeepsEveryCardInsideItsStrip) {
    start();
    open_board(2, bidding(long_auction()));
    const engine::Rect t = tray()->calcRect_ThisTray();
    ASSERT_EQ(tray()->bid_cards().size(), 30u);
    for (const auto& card : tray()->bid_cards()) {
        const int seat = card->get_iSeatNum();
        const engine::Rect strip =
            Input_Tray2024_Ctrl::RectFunc_Tray_2024::calcRect_Seat(t, seat, false);
        const engine::Rect box = card->get_bounding_box();
        // Half a unit of slack on each side allows for rounding in the float layout.
        EXPECT_GE(box.min_x(), strip.min_x() - 0.5f) << seat;
        EXPECT_LE(box.max_x(), strip.max_x() + 0.5f) << seat;
        EXPECT_GE(box.min_y(), strip.min_y() - 0.5f) << seat;
        EXPECT_LE(box.max_y(), strip.max_y() + 0.5f) << seat;
        // Squeezed along the strip, never across it.
        const bool across = seat == 1 || seat == 3;
        // East's and West's strips run up and down, so their cards must keep the full width of the
        // strip; for North and South it is the height. The other measure may shrink to make room
        // for more cards.
        EXPECT_NEAR(across ? box.width() : box.height(), across ? strip.width() : strip.height(),
                    0.5f);
    }
}

}  // namespace
}  // namespace test_support
