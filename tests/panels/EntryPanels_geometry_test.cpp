// The layouts of the two entry panels on screens of several shapes: every
// box of a step inside its zone, none over another, the chosen row above
// the open steps and OK below everything it confirms.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/CBid_static.h"
#include "panels/RectFunc_InputContract_2024.h"
#include "panels/RectFunc_WinTrick.h"

namespace {

using Contract = Input_normal_Ctrl2024::RectFunc_InputContract_2024;
using Tricks = Input_WinTrick_Ctrl::RectFunc_WinTrick;

// Allows for float rounding, so that boxes sharing an edge pass both as inside and as apart.
constexpr float kEps = 0.01f;

bool inside(const engine::Rect& r, const engine::Rect& in) {
    return r.min_x() >= in.min_x() - kEps && r.max_x() <= in.max_x() + kEps &&
           r.min_y() >= in.min_y() - kEps && r.max_y() <= in.max_y() + kEps;
}

// Two boxes are apart when one lies wholly to one side of the other on either axis. A shared edge
// is allowed: x ranges 0 to 10 and 10 to 20 are apart, while 0 to 10 and 9 to 20 are not unless
// the y ranges are.
bool apart(const engine::Rect& a, const engine::Rect& b) {
    return a.max_x() <= b.min_x() + kEps || b.max_x() <= a.min_x() + kEps ||
           a.max_y() <= b.min_y() + kEps || b.max_y() <= a.min_y() + kEps;
}

// Compares each pair once, for three boxes 0-1, 0-2 and 1-2, and names both indexes on failure.
void expect_apart(const std::vector<engine::Rect>& rects, const char* what) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_TRUE(apart(rects[i], rects[j])) << what << " " << i << " " << j;
}

// Panel rectangles as the screen gives them: portrait, a tall phone, and
// the middle of a landscape screen.
const engine::Rect kPanels[] = {engine::Rect(0, 0, 480, 720), engine::Rect(0, 0, 600, 1300),
                                engine::Rect(0, 0, 540, 720), engine::Rect(0, 0, 1000, 1000)};

TEST(ContractPanelGeometry, EachStepStaysInItsZoneWithoutOverlaps) {
    for (const engine::Rect& R : kPanels) {
        const engine::Rect Z = Contract::calcRect_InputZone(R);
        // The zone keeps one shape on every panel. On the 1000 by 1000 one, a zone of full height
        // would be about 678 wide.
        EXPECT_NEAR(Z.width() / Z.height(), 0.677777f, 1e-3f);
        EXPECT_TRUE(inside(Z, R));
        const engine::Rect B = Contract::calcRect_BtnZone(R);
        const engine::Rect N = Contract::calcRect_BtnZone_notSelected(R);
        EXPECT_TRUE(apart(Contract::calcRect_title(R), B));

        std::vector<engine::Rect> grid;
        // The boxes are pushed in code order, so after the loop grid.back() is the one for kPass.
        for (int code = CBid_static::kFirstBid; code <= CBid_static::kPass; ++code) {
            grid.push_back(Contract::calcRect_Btn_normal_Bid(R, code));
            EXPECT_TRUE(inside(grid.back(), B)) << code;
        }
        expect_apart(grid, "contracts");
        // 67 starts the eighth row on its own.
        EXPECT_FLOAT_EQ(grid.back().min_x(), B.min_x());
        // y grows upwards, so the lower box has the smaller y. With five to a row, index 30 is the
        // first box of the seventh row, and the last box must lie below it.
        EXPECT_LT(grid.back().max_y(), grid[30].min_y() + kEps);

        std::vector<engine::Rect> chosen;
        for (int k = 0; k < 3; ++k) {
            chosen.push_back(Contract::calcRect_btn_Seleted(R, k));
            EXPECT_TRUE(inside(chosen.back(), B));
            EXPECT_GT(chosen.back().min_y(), N.max_y());
        }
        expect_apart(chosen, "chosen");

        const engine::Rect ok = Contract::calcRect_Btn_OK(R);
        EXPECT_TRUE(inside(ok, N));
        std::vector<engine::Rect> open = {Contract::calcRect_Btn_normal_Double(R, 68),
                                          Contract::calcRect_Btn_normal_Double(R, 69)};
        for (int seat = 0; seat < 4; ++seat)
            open.push_back(Contract::calcRect_Btn_normal_Declarer(R, seat));
        for (const engine::Rect& r : open) EXPECT_TRUE(inside(r, N));
        // ok was checked against N on its own above; it joins the list here because the overlap
        // check has to include it.
        open.push_back(ok);
        expect_apart(open, "double and declarer");

        std::vector<engine::Rect> lead;
        for (int suit = 0; suit < 4; ++suit)
            lead.push_back(Contract::calcRect_Btn_LeadSuit(R, suit));
        // A copy, because the same four suit boxes are checked once with the ranks and once with
        // the results.
        std::vector<engine::Rect> ranks = lead;
        // Ranks 2 to 14 are thirteen boxes, seventeen with the suits.
        for (int rank = 2; rank <= 14; ++rank)
            ranks.push_back(Contract::calcRect_Btn_LeadRank(R, rank));
        for (const engine::Rect& r : ranks) EXPECT_TRUE(inside(r, N));
        // OK only shows once the lead card is complete and the ranks gone.
        expect_apart(ranks, "lead ranks");
        std::vector<engine::Rect> results = lead;
        for (int i = 0; i < 14; ++i) results.push_back(Contract::calcRect_Btn_Result(R, i));
        for (const engine::Rect& r : results) EXPECT_TRUE(inside(r, N));
        // Four suits, fourteen results and OK are 19 boxes, or 171 pairs to compare.
        results.push_back(ok);
        expect_apart(results, "results");
    }
}

// This panel is checked as one set and not step by step: a title, 4 seats, 5 suits, 14 results and
// OK are 25 boxes, none of which may overlap another.
TEST(TricksPanelGeometry, RowsFollowEachOtherDownToOkInsideTheZone) {
    for (const engine::Rect& R : kPanels) {
        const engine::Rect Z = Tricks::calcRect_InputZone_winTrick(R);
        const engine::Rect T = Tricks::calcRect_title(R);
        std::vector<engine::Rect> all = {T};
        for (int seat = 0; seat < 4; ++seat) all.push_back(Tricks::calcRect_Btn_Declarer(R, seat));
        for (int s = 0; s < 5; ++s) all.push_back(Tricks::calcRect_Btn_SuitID_contract(R, s));
        for (int t = 0; t < 14; ++t) all.push_back(Tricks::calcRect_Btn_Result_winTrick(R, t));
        all.push_back(Tricks::calcRect_Btn_OK(R));
        for (const engine::Rect& r : all) EXPECT_TRUE(inside(r, Z));
        expect_apart(all, "tricks panel");
        // A row's top edge is its max_y(), because y grows upwards. The declarer row touches the
        // title, while the suit row leaves one padding free below the declarers.
        EXPECT_FLOAT_EQ(Tricks::calcRect_Btn_Declarer(R, 0).max_y(), T.min_y());
        EXPECT_NEAR(Tricks::calcRect_Btn_SuitID_contract(R, 0).max_y(),
                    Tricks::calcRect_Btn_Declarer(R, 0).min_y() - Tricks::calc_Padding(R), 1e-3f);
        // Tricks 5 stands under tricks 0, and 13 ends the third row.
        EXPECT_FLOAT_EQ(Tricks::calcRect_Btn_Result_winTrick(R, 5).min_x(), Z.min_x());
        // With five to a row the rows hold 0 to 4, 5 to 9 and 10 to 13, so the top edge of box 5
        // is the bottom edge of box 0.
        EXPECT_FLOAT_EQ(Tricks::calcRect_Btn_Result_winTrick(R, 5).max_y(),
                        Tricks::calcRect_Btn_Result_winTrick(R, 0).min_y());
    }
}

}  // namespace
