#include "assets/generator/BiddingPictures.h"

#include <algorithm>
#include <string>

#include "assets/generator/CardStyle.h"
#include "assets/generator/Palette.h"

namespace assets {

namespace {

const char* state_suffix(CardState s) {
    return s == CardState::Off ? "_off.png" : "_on.png";
}

constexpr CardState kStates[] = {CardState::Off, CardState::On};

// Pass, double and redouble: the colours of a real bidding box.
struct Call {
    int code;  // the tray's and the entry panel's picture number
    const char* text;
    Color color;
};
constexpr Call kCalls[] = {
    {35, "Pass", palette::kPass},
    {36, "X", palette::kDouble},
    {37, "XX", palette::kRedouble},
};

std::string rank_text(int rank) {
    switch (rank) {
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        case 14:
            return "A";
        default:
            return std::to_string(rank);
    }
}

}  // namespace

void BiddingPictures::add_to(std::vector<Picture>& out) {
    add_bid_box(out);
    add_tray_cards(out);
    add_contract_cards(out);
    add_lead(out);
}

// Slots of the bid box are square for the levels and strains, a third of
// the box wide for pass and a quarter for the other calls; each picture has
// its slot's shape so that nothing is stretched.
void BiddingPictures::add_bid_box(std::vector<Picture>& out) {
    const std::string dir = "image/bidbox_big/";
    for (CardState state : kStates) {
        out.push_back(
            {dir + "level_0" + state_suffix(state), 192, 192, [state](Canvas& c, GlyphPainter&) {
                 Box in = CardStyle::card(c, state);
                 // "More levels": three dots read in either language.
                 float r = 0.05f * c.height();
                 for (int i = -1; i <= 1; ++i) {
                     c.fill_circle(in.cx() + i * 3.2f * r, in.cy(), r, Paint::solid(palette::kInk));
                 }
                 return true;
             }});
        for (int level = 1; level <= 7; ++level) {
            out.push_back({dir + "level_" + std::to_string(level) + state_suffix(state), 192, 192,
                           [state, level](Canvas& c, GlyphPainter& g) {
                               Box in = CardStyle::card(c, state);
                               return CardStyle::text(c, g, std::to_string(level), in.cx(), in.cy(),
                                                      0.7f * in.w, 0.5f * c.height(),
                                                      palette::kInk);
                           }});
        }
        for (const Call& call : kCalls) {
            int level = call.code - 35 + 8;
            int width = call.code == 35 ? 320 : 240;
            out.push_back({dir + "level_" + std::to_string(level) + state_suffix(state), width, 192,
                           [state, call](Canvas& c, GlyphPainter& g) {
                               Box in = CardStyle::card(c, state);
                               float h = call.code == 35 ? 0.36f : 0.46f;
                               return CardStyle::text(c, g, call.text, in.cx(), in.cy(),
                                                      0.72f * in.w, h * c.height(), call.color);
                           }});
        }
        for (int s = 0; s <= 4; ++s) {
            out.push_back({dir + "suit_" + std::to_string(s) + state_suffix(state), 192, 192,
                           [state, s](Canvas& c, GlyphPainter& g) {
                               Box in = CardStyle::card(c, state);
                               return CardStyle::strain(c, g, s, in.cx(), in.cy(),
                                                        0.54f * c.height(), 0.74f * in.w,
                                                        CardStyle::strain_color(s));
                           }});
        }
        out.push_back(
            {dir + "alert" + state_suffix(state), 240, 192, [state](Canvas& c, GlyphPainter& g) {
                 Box in = CardStyle::card(c, state);
                 float cx = in.cx();
                 float cy = in.y + 0.40f * in.h;
                 float r = 0.24f * c.height();
                 Color mark = palette::kAlertSelf;
                 Color bang = palette::kWhite;
                 if (state == CardState::Off) {
                     // Off: a ring, so the unticked box is plainly
                     // lighter than the ticked one.
                     c.fill_circle(cx, cy, r, Paint::solid(mark));
                     c.fill_circle(cx, cy, r - 0.05f * c.height(), Paint::solid(palette::kCardTop));
                     bang = mark;
                 } else {
                     c.fill_circle(cx, cy, r, Paint::solid(mark));
                 }
                 bool ok = CardStyle::text(c, g, "!", cx, cy, r, 1.1f * r, bang);
                 ok = CardStyle::text(c, g, "Alert", cx, in.y + 0.82f * in.h, 0.8f * in.w,
                                      0.17f * c.height(), palette::kInk) &&
                      ok;
                 return ok;
             }});
    }
    out.push_back({dir + "TableScreen.png", 320, 320, [](Canvas& c, GlyphPainter&) {
                       // The screen runs from the north-west corner to the
                       // south-east one, splitting the table into the north-east
                       // and south-west sides. It is a check box stretched over
                       // the hole between the seat strips, so the bar joins the
                       // corners whatever that hole's shape.
                       float w = c.width();
                       float h = c.height();
                       float half = 0.07f * std::min(w, h);
                       float end = half + 2;
                       c.fill_capsule(end, end, w - end, h - end, half,
                                      palette::kScreenBar.with_alpha(0.88f));
                       c.fill_capsule(end, end, w - end, h - end, 0.18f * half,
                                      palette::kWhite.with_alpha(0.30f));
                       return true;
                   }});
}

// A tray card lies across its seat's strip, each card covering the first
// half of the one before it, so only the right half of older cards shows.
// The level the app writes sits in that half at the top (0.75 w, 0.3 h from
// the top); the strain sign goes below it and the alert marks at the bottom.
void BiddingPictures::add_tray_cards(std::vector<Picture>& out) {
    const std::string dir = "image/bidbox/";
    for (int k = 0; k <= 4; ++k) {
        out.push_back({dir + "tray_bidlist_suit_" + std::to_string(k) + ".png", 180, 240,
                       [k](Canvas& c, GlyphPainter& g) {
                           CardStyle::card(c, CardState::Off);
                           float w = c.width();
                           float h = c.height();
                           Color color = CardStyle::strain_color(k);
                           bool ok = CardStyle::strain(c, g, k, 0.75f * w, 0.60f * h, 0.20f * h,
                                                       0.36f * w, color);
                           ok = CardStyle::strain(c, g, k, 0.30f * w, 0.40f * h, 0.27f * h,
                                                  0.40f * w, color) &&
                                ok;
                           return ok;
                       }});
    }
    const Color tops[] = {palette::kPass.mix(palette::kWhite, 0.12f),
                          palette::kDouble.mix(palette::kWhite, 0.12f),
                          palette::kRedouble.mix(palette::kWhite, 0.12f)};
    for (int i = 0; i < 3; ++i) {
        Call call = kCalls[i];
        Color top = tops[i];
        out.push_back({dir + "tray_bidlist_suit_" + std::to_string(call.code) + ".png", 180, 240,
                       [call, top](Canvas& c, GlyphPainter& g) {
                           CardStyle::coloured_card(c, top, call.color);
                           float w = c.width();
                           float h = c.height();
                           float height = call.code == 35 ? 0.13f : 0.22f;
                           // Inside the border: the half that shows runs from
                           // 0.5 w to 0.97 w.
                           return CardStyle::text(c, g, call.text, 0.74f * w, 0.30f * h, 0.36f * w,
                                                  height * h, palette::kWhite);
                       }});
    }
    // The marks stand on the card's bottom edge, the bidder's own at the
    // left and the partner's at the right, each well inside half a card.
    out.push_back({dir + "alert_byTray_self.png", 64, 64, [](Canvas& c, GlyphPainter& g) {
                       c.fill_circle(32, 32, 30, Paint::solid(palette::kWhite));
                       c.fill_circle(32, 32, 26.5f, Paint::solid(palette::kAlertSelf));
                       return CardStyle::text(c, g, "!", 32, 32, 30, 34, palette::kWhite);
                   }});
    out.push_back(
        {dir + "alert_byTray_pd.png", 64, 64, [](Canvas& c, GlyphPainter& g) {
             c.fill_round_rect(Box{2, 2, 60, 60}, 12, Paint::solid(palette::kWhite));
             c.fill_round_rect(Box{5.5f, 5.5f, 53, 53}, 9, Paint::solid(palette::kAlertPartner));
             return CardStyle::text(c, g, "!", 32, 32, 30, 34, palette::kWhite);
         }});
}

// Contract cards are 3 : 2; the app writes the level at (0.38 w, 0.45 h from
// the top), so the strain sign takes the right part.
void BiddingPictures::add_contract_cards(std::vector<Picture>& out) {
    const std::string dir = "image/input_contract/";
    for (CardState state : kStates) {
        for (int s = 0; s <= 4; ++s) {
            out.push_back({dir + "bidcard_suit_" + std::to_string(s) + state_suffix(state), 240,
                           160, [state, s](Canvas& c, GlyphPainter& g) {
                               CardStyle::card(c, state);
                               float w = c.width();
                               float h = c.height();
                               return CardStyle::strain(c, g, s, 0.72f * w, 0.46f * h, 0.50f * h,
                                                        0.36f * w, CardStyle::strain_color(s));
                           }});
        }
        for (const Call& call : kCalls) {
            out.push_back({dir + "bidcard_" + std::to_string(call.code) + state_suffix(state), 240,
                           160, [state, call](Canvas& c, GlyphPainter& g) {
                               Box in = CardStyle::card(c, state);
                               float h = call.code == 35 ? 0.36f : 0.48f;
                               return CardStyle::text(c, g, call.text, in.cx(), in.cy(),
                                                      0.66f * in.w, h * c.height(), call.color);
                           }});
        }
    }
}

// A lead suit box also shows the chosen rank, written by the app at
// (0.66 w, 0.5 h); the symbol keeps to the left third.
void BiddingPictures::add_lead(std::vector<Picture>& out) {
    const std::string dir = "image/lead/";
    for (CardState state : kStates) {
        for (int s = 0; s <= 3; ++s) {
            out.push_back({dir + "suit_" + std::to_string(s) + state_suffix(state), 240, 120,
                           [state, s](Canvas& c, GlyphPainter& g) {
                               Box in = CardStyle::card(c, state);
                               // The rank ("10" at 0.75 h) reaches left to about
                               // a third of the box on the entry panel.
                               return CardStyle::strain(c, g, s, 0.19f * c.width(), in.cy(),
                                                        0.58f * c.height(), 0.25f * c.width(),
                                                        CardStyle::strain_color(s));
                           }});
        }
    }
    // One picture for both states: a rank box vanishes once it is chosen.
    for (int rank = 2; rank <= 14; ++rank) {
        out.push_back({dir + "rank_" + std::to_string(rank) + "_off.png", 192, 120,
                       [rank](Canvas& c, GlyphPainter& g) {
                           Box in = CardStyle::card(c, CardState::Off);
                           return CardStyle::text(c, g, rank_text(rank), in.cx(), in.cy(),
                                                  0.7f * in.w, 0.52f * c.height(), palette::kInk);
                       }});
    }
}

}  // namespace assets
