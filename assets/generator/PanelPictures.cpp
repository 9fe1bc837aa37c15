#include "assets/generator/PanelPictures.h"

#include <string>

#include "assets/generator/CardStyle.h"
#include "assets/generator/Palette.h"

namespace assets {

namespace {

// A nine-slice background: the engine keeps a third of each side as the
// border and stretches the middle, and it draws the border at one picture
// pixel per design point. So the corner radius here is the radius on
// screen, it must stay inside that third, and the middle carries nothing
// but the gradient.
Picture nine_slice(std::string path, int w, int h, float radius, float border, Color edge,
                   Color top, Color bottom) {
    return Picture{std::move(path), w, h, [=](Canvas& c, GlyphPainter&) {
                       Box body{0.5f, 0.5f, c.width() - 1.0f, c.height() - 1.0f};
                       c.fill_framed_round_rect(body, radius, border, edge, Paint{top, bottom});
                       return true;
                   }};
}

}  // namespace

void PanelPictures::add_to(std::vector<Picture>& out) {
    add_app_icon(out);
    add_buttons(out);
    add_panels(out);
    add_check_boxes(out);
}

void PanelPictures::add_app_icon(std::vector<Picture>& out) {
    using namespace palette;
    // The desktop's icon: the main screen's teal with a white bid card on
    // it, the suit in the bid box's colours, so the launcher shows the app.
    out.push_back({"image/app_icon.png", 256, 256, [](Canvas& c, GlyphPainter& g) {
                       c.clear(Color{0, 0, 0, 0});
                       c.fill_framed_round_rect(Box{8, 8, 240, 240}, 44, 6, kTealEdge,
                                                Paint{kTealTop, kTealBottom});
                       c.fill_framed_round_rect(Box{62, 40, 132, 176}, 16, 4, kCardEdge,
                                                Paint{kCardTop, kCardBottom});
                       TextStyle big{110, engine::FontStyle::Bold, kHearts, 110, 110};
                       TextStyle small{40, engine::FontStyle::Bold, kSpades, 0, 0};
                       return g.draw_centered(c, "\u2665", 128, 140, big) &&
                              g.draw_centered(c, "1", 92, 72, small);
                   }});
}

void PanelPictures::add_buttons(std::vector<Picture>& out) {
    using namespace palette;
    // Light titles (216, 226, 228) go on the blue and the teal buttons,
    // black ones on the green.
    out.push_back(
        nine_slice("image/button_back_blue.png", 48, 48, 10, 2, kBlueEdge, kBlueTop, kBlueBottom));
    out.push_back(nine_slice("image/button_back_green.png", 48, 48, 10, 2, kGreenEdge, kGreenTop,
                             kGreenBottom));
    out.push_back(
        nine_slice("image/listctrlback.png", 48, 48, 8, 2, kTealEdge, kTealTop, kTealBottom));
    // Edit boxes are only 38 points high: a small radius and a hairline.
    out.push_back(
        nine_slice("image/edit_back.png", 60, 36, 6, 1.5f, kFieldEdge, kFieldTop, kFieldBottom));
}

void PanelPictures::add_panels(std::vector<Picture>& out) {
    using namespace palette;
    out.push_back(
        nine_slice("image/tray_back.png", 96, 96, 18, 3, kTrayEdge, kTrayTop, kTrayBottom));
    out.push_back(
        nine_slice("image/bidbox/bidbox_back.png", 96, 96, 16, 3, kBoxEdge, kBoxTop, kBoxBottom));
    out.push_back(nine_slice("image/input_contract/back.png", 96, 96, 16, 2, kPanelEdge, kPanelTop,
                             kPanelBottom));
    // The panels' mask lies under their back picture and, around the bid
    // box, over the tray: a veil that dims what the box covers. The engine
    // draws it at 220/255 opacity on top of this alpha.
    out.push_back({"image/dlgback_mask.png", 16, 16, [](Canvas& c, GlyphPainter&) {
                       c.clear(Color::rgb(16, 24, 32, 150));
                       return true;
                   }});
    // The back picture of panels that have no picture of their own: the
    // panel's own colour shows through it.
    out.push_back(
        {"image/btn_back_transparent_dlgnormal.png", 16, 16, [](Canvas& c, GlyphPainter&) {
             c.clear(Color{0, 0, 0, 0});
             return true;
         }});
    // Seat strips: the sprite is stretched to the strip (about 3.5 : 1),
    // edge to edge, with the seat letter in white on it.
    out.push_back({"image/seat_back_vul_noframe.png", 560, 160, [](Canvas& c, GlyphPainter&) {
                       c.fill_round_rect(c.bounds(), 0, Paint{kVulTop, kVulBottom});
                       return true;
                   }});
    out.push_back({"image/seat_back_novul_noframe.png", 560, 160, [](Canvas& c, GlyphPainter&) {
                       c.fill_round_rect(c.bounds(), 0, Paint{kNotVulTop, kNotVulBottom});
                       return true;
                   }});
}

void PanelPictures::add_check_boxes(std::vector<Picture>& out) {
    using namespace palette;
    // zr_checkbox is a tile with the app's label in the middle (a seat, a
    // result, a board number), so its tick keeps to the top-left corner.
    for (CardState state : {CardState::Off, CardState::On}) {
        bool on = state == CardState::On;
        out.push_back({std::string("image/zr_checkbox") + (on ? "_on.png" : "_off.png"), 192, 120,
                       [state, on](Canvas& c, GlyphPainter&) {
                           Box in = CardStyle::card(c, state);
                           if (on) {
                               float s = 0.24f * c.height();
                               CardStyle::check_mark(c, in.x + 0.75f * s, in.y + 0.7f * s, s,
                                                     0.26f * s, kOnEdge);
                           }
                           return true;
                       }});
    }
    // CheckButton has its label at 0.55 w, so the box itself sits at the
    // left end of the tile.
    for (CardState state : {CardState::Off, CardState::On}) {
        bool on = state == CardState::On;
        out.push_back({std::string("image/CheckButton") + (on ? "_on.png" : "_off.png"), 384, 128,
                       [state, on](Canvas& c, GlyphPainter&) {
                           Box in = CardStyle::card(c, state);
                           float side = 0.46f * c.height();
                           Box box{in.x + 0.1f * c.height(), in.cy() - side / 2, side, side};
                           if (on) {
                               c.fill_round_rect(box, 0.18f * side, Paint::solid(kOnEdge));
                               CardStyle::check_mark(c, box.cx(), box.cy(), 0.7f * side,
                                                     0.16f * side, kWhite);
                           } else {
                               c.fill_framed_round_rect(box, 0.18f * side, 0.08f * side,
                                                        kInk.mix(kWhite, 0.25f),
                                                        Paint::solid(kWhite));
                           }
                           return true;
                       }});
    }
}

}  // namespace assets
