// The tray's rectangles, computed from the panel alone.
#include <gtest/gtest.h>

#include "panels/Input_Tray2024_Ctrl.h"

namespace {

using Geo = Input_Tray2024_Ctrl::RectFunc_Tray_2024;
using engine::Rect;

// Allows 0.01 of float rounding on each side; touching edges count as inside.
bool inside(const Rect& inner, const Rect& outer) {
    const float e = 0.01f;
    return inner.min_x() >= outer.min_x() - e && inner.max_x() <= outer.max_x() + e &&
           inner.min_y() >= outer.min_y() - e && inner.max_y() <= outer.max_y() + e;
}

// Needs more than 0.01 of common ground, so neighbours sharing an edge do not overlap: a ending at
// 100 and b starting at 100 gives 100 < 99.99, which is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.min_x() < b.max_x() - 0.01f && b.min_x() < a.max_x() - 0.01f &&
           a.min_y() < b.max_y() - 0.01f && b.min_y() < a.max_y() - 0.01f;
}

TEST(TrayGeometry, TheInputZoneKeepsItsShapeCentredInAnyPanel) {
    for (const Rect& r : {Rect(0, 0, 480, 720), Rect(0, 68, 480, 652), Rect(10, 0, 900, 600),
                          Rect(0, 0, 300, 1200)}) {
        // The largest rectangle of the fixed shape that fits. For 480 x 720 the width decides,
        // giving about 480 x 708; for 900 x 600 the height decides, giving about 407 x 600.
        const Rect z = Geo::calcRect_inputZone(r);
        EXPECT_NEAR(z.width() / z.height(), 0.677777f, 1e-3f);
        EXPECT_TRUE(inside(z, r));
        EXPECT_NEAR(z.mid_x(), r.mid_x(), 0.01f);
        EXPECT_NEAR(z.mid_y(), r.mid_y(), 0.01f);
        // Compared exactly, because one side is expected to be the panel's own, unchanged.
        EXPECT_TRUE(z.width() == r.width() || z.height() == r.height());
        // Once the bidding ends the tray is the zone's top 80 %.
        const Rect ended = Geo::calcRect_tray(r, true);
        // Y grows upwards, so the shared top edge is max_y. Of a zone 708 high the ended tray
        // takes about 566 and leaves 142 below.
        EXPECT_NEAR(ended.max_y(), z.max_y(), 0.01f);
        EXPECT_NEAR(ended.height(), z.height() * 0.8f, 0.01f);
        // The lead area lies below it without touching.
        const Rect lead = Geo::calcRect_zone_OpenningResultOK(r);
        EXPECT_LT(lead.max_y(), ended.min_y());
        EXPECT_NEAR(lead.min_y(), z.min_y(), 0.01f);
    }
}

TEST(TrayGeometry, TheSeatStripsNeverOverlapWhileBiddingOrOnceEnded) {
    const Rect t(0, 0, 480, 708);
    for (bool ended : {false, true}) {
        for (int a = 0; a < 4; ++a) {
            EXPECT_TRUE(inside(Geo::calcRect_Seat(t, a, ended), t)) << a;
            // Starting at a + 1 visits each pair of seats once, six pairs for each state.
            for (int b = a + 1; b < 4; ++b)
                EXPECT_FALSE(
                    overlap(Geo::calcRect_Seat(t, a, ended), Geo::calcRect_Seat(t, b, ended)))
                    << a << " " << b << " " << ended;
        }
    }
    // While bidding North and South span the width; once ended, a pinwheel.
    EXPECT_EQ(Geo::calcRect_Seat(t, 0, false).width(), t.width());
    EXPECT_LT(Geo::calcRect_Seat(t, 0, true).width(), t.width());
    EXPECT_TRUE(Geo::calcRect_Seat(t, 1, false).width() > Geo::calcRect_Seat(t, 1, true).width());
}

TEST(TrayGeometry, TheBidButtonStandsJustInsideTheStripOfItsSeat) {
    const Rect t(0, 0, 480, 708);
    for (bool ended : {false, true}) {
        for (int seat = 0; seat < 4; ++seat) {
            // Seat 0 has the top strip, 1 the right, 2 the bottom and 3 the left. The gap is
            // measured from the strip's inner edge towards the middle of the tray.
            const engine::Point p = Geo::calcPos_Btn_CallBidBox(t, 75, seat, ended);
            const Rect strip = Geo::calcRect_Seat(t, seat, ended);
            EXPECT_TRUE(t.contains(p));
            EXPECT_FALSE(strip.contains(p)) << seat;
            const float gap = seat == 0   ? strip.min_y() - p.y
                              : seat == 2 ? p.y - strip.max_y()
                              : seat == 1 ? strip.min_x() - p.x
                                          : p.x - strip.max_x();
            // 37 is 75 / 2 in whole numbers; the tolerance would reject 37.5.
            EXPECT_NEAR(gap, 37, 0.01f) << seat;
        }
    }
}

TEST(TrayGeometry, CardsOfALongRowAreSqueezedAlongTheStripOnly) {
    const Rect t(0, 0, 480, 708);
    const engine::Size card(120, 100);
    for (int seat = 0; seat < 4; ++seat) {
        const Rect strip = Geo::calcRect_Seat(t, seat, false);
        // The strips of seats 1 and 3 run vertically. A card's width is measured along the strip
        // and its height across it, so the roles of the strip's sides swap.
        const bool across = seat == 1 || seat == 3;
        const float room = across ? strip.height() : strip.width();
        for (int n : {1, 3, 8, 12}) {
            const Rect last = Geo::calcRect_BidCard_2022(t, seat, n - 1, n, card, false);
            EXPECT_NEAR(last.height(), across ? strip.width() : strip.height(), 0.01f);
            // Cards advance by half their width, so twelve need six card widths. They must fit
            // into the strip less 0.6 of a card's height.
            EXPECT_LE(last.width() * 0.5f * static_cast<float>(n),
                      room - 0.6f * last.height() + 0.01f)
                << seat << " " << n;
            // Laid out along the strip from the seat's own starting corner.
            const Rect first = Geo::calcRect_BidCard_2022(t, seat, 0, n, card, false);
            if (n > 1) {
                // The sign follows the direction of each row, so the step is positive: seat 2 runs
                // to the right, 0 to the left, 1 upwards and 3 downwards. With eight cards the
                // last lies 3.5 widths from the first.
                const float step = seat == 2   ? last.min_x() - first.min_x()
                                   : seat == 0 ? first.min_x() - last.min_x()
                                   : seat == 1 ? last.min_y() - first.min_y()
                                               : first.min_y() - last.min_y();
                EXPECT_NEAR(step, first.width() * 0.5f * static_cast<float>(n - 1), 0.01f);
            }
        }
    }
}

TEST(TrayGeometry, LeadRanksReadAKQJ10ThenDownwardsAndResultsFillTheGridAfterTheTitle) {
    const Rect c(0, 0, 480, 720);
    // 14 down to 11 stand for ace, king, queen and jack. Five in a row gives 14 to 10, 9 to 5 and
    // 4 to 2.
    const int order[] = {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int i = 0; i < 13; ++i) {
        const Rect r = Geo::calcRect_Openning_rank(c, order[i]);
        // i - i % 5 is the start of the row: i = 7 goes back to 5, which is rank 9.
        const Rect first_of_row = Geo::calcRect_Openning_rank(c, order[i - i % 5]);
        EXPECT_NEAR(r.min_y(), first_of_row.min_y(), 0.01f);
        if (i % 5 != 0) {
            EXPECT_GT(r.min_x(), Geo::calcRect_Openning_rank(c, order[i - 1]).min_x());
        }
        if (i >= 5) {
            EXPECT_LT(r.min_y(), Geo::calcRect_Openning_rank(c, order[i - 5]).min_y());
        }
        // Below the suits.
        EXPECT_LT(r.max_y(), Geo::calcRect_btnSuit_OpenningLead(c, 0).min_y());
    }
    // Index -1 is the title, which takes the first cell of a grid five wide. Results 0 to 3 follow
    // it, 4 starts the second row under the title, and 13 ends the third.
    const Rect title = Geo::calcRect_btn_Result_(c, -1);
    EXPECT_NEAR(Geo::calcRect_btn_Result_(c, 0).min_x(), title.max_x(), 0.01f);
    EXPECT_NEAR(Geo::calcRect_btn_Result_(c, 4).min_x(), title.min_x(), 0.01f);
    EXPECT_LT(Geo::calcRect_btn_Result_(c, 13).min_y(), Geo::calcRect_btn_Result_(c, 4).min_y());
    const Rect ok = Geo::calcRect_Btn_Sure(c);
    for (int k = 0; k < 14; ++k) EXPECT_FALSE(overlap(ok, Geo::calcRect_btn_Result_(c, k))) << k;
    EXPECT_TRUE(inside(ok, Geo::calcRect_zone_OpenningResultOK(c)));
}

}  // namespace
