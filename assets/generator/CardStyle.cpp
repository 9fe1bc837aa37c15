/*
 * Draws the card bodies and the text, strain signs and check marks that go on them. The card
 * functions derive margin, radius, shadow and border from the canvas's shorter side, paint the
 * shadow and then the framed body over it, and return the box inside the border for the caller to
 * lay content out in. Strain signs go through the common text function, which leaves the fitting
 * to GlyphPainter. Nothing is kept between calls.
 */
#include "assets/generator/CardStyle.h"

#include <algorithm>
#include <cmath>

#include "assets/generator/Palette.h"

namespace assets {

float CardStyle::min_side(const Canvas& canvas) {
    return float(std::min(canvas.width(), canvas.height()));
}

namespace {

// The card body: one pixel of margin for the anti-aliased edge, and a
// little more at the bottom for a soft shadow that lifts the card off dark
// and light panels alike.
Box body_box(const Canvas& canvas, float m) {
    // The body gives up this height so that the shadow, moved down by the same amount, ends one
    // pixel above the canvas bottom. For m = 200 it is 5 px; below m = 60 the 1.5 px floor
    // applies. The shadow function repeats the formula, so change both together.
    float shadow = std::max(1.5f, 0.025f * m);
    return Box{1, 1, canvas.width() - 2.0f, canvas.height() - 2.0f - shadow};
}

void shadow(Canvas& canvas, const Box& body, float radius, float m) {
    float offset = std::max(1.5f, 0.025f * m);
    Box s{body.x, body.y + offset, body.w, body.h};
    canvas.fill_round_rect(s, radius, Paint::solid(Color::rgb(0, 0, 0, 60)));
}

}  // namespace

Box CardStyle::card(Canvas& canvas, CardState state) {
    float m = min_side(canvas);
    float radius = 0.13f * m;
    Box body = body_box(canvas, m);
    shadow(canvas, body, radius, m);
    if (state == CardState::Off) {
        float border = std::max(2.0f, 0.02f * m);
        canvas.fill_framed_round_rect(body, radius, border, palette::kCardEdge,
                                      Paint{palette::kCardTop, palette::kCardBottom});
        return body.inset(border);
    }
    // The selected border is much wider: 11 px against 4 px for m = 200. The returned box shrinks
    // with it, so content placed by that box depends on the state.
    float border = std::max(4.0f, 0.055f * m);
    canvas.fill_framed_round_rect(body, radius, border, palette::kOnEdge,
                                  Paint{palette::kOnTop, palette::kOnBottom});
    return body.inset(border);
}

Box CardStyle::coloured_card(Canvas& canvas, Color top, Color bottom) {
    float m = min_side(canvas);
    float radius = 0.13f * m;
    Box body = body_box(canvas, m);
    shadow(canvas, body, radius, m);
    float border = std::max(2.0f, 0.02f * m);
    canvas.fill_framed_round_rect(body, radius, border, palette::kWhite.mix(bottom, 0.35f),
                                  Paint{top, bottom});
    return body.inset(border);
}

std::string CardStyle::strain_text(int strain) {
    switch (strain) {
        case 0:
            return "\u2663";
        case 1:
            return "\u2666";
        case 2:
            return "\u2665";
        case 3:
            return "\u2660";
        default:
            return "NT";
    }
}

Color CardStyle::strain_color(int strain) {
    switch (strain) {
        case 0:
            return palette::kClubs;
        case 1:
            return palette::kDiamonds;
        case 2:
            return palette::kHearts;
        case 3:
            return palette::kSpades;
        default:
            return palette::kInk;
    }
}

bool CardStyle::strain(Canvas& canvas, GlyphPainter& glyphs, int s, float cx, float cy,
                       float height, float max_width, Color color) {
    if (is_suit(s)) {
        return text(canvas, glyphs, strain_text(s), cx, cy, max_width, height, color);
    }
    // Capital letters look as big as a suit sign at about 70 % of its height.
    return text(canvas, glyphs, "NT", cx, cy, max_width, 0.7f * height, color);
}

void CardStyle::check_mark(Canvas& canvas, float cx, float cy, float size, float stroke,
                           Color color) {
    float s = size / 2;
    // The points are offsets in half sizes. For size 100 the mark runs from 39 px left of the
    // centre, down to a corner 28 px below it, and up to a tip 40 px to the right. The round ends
    // add half the stroke beyond that.
    canvas.fill_polyline({cx - 0.78f * s, cy + 0.02f * s, cx - 0.22f * s, cy + 0.56f * s,
                          cx + 0.80f * s, cy - 0.58f * s},
                         stroke / 2, color);
}

bool CardStyle::text(Canvas& canvas, GlyphPainter& glyphs, const std::string& s, float cx, float cy,
                     float max_width, float max_height, Color color) {
    TextStyle style;
    // The fitting in draw_centered only ever shrinks, so the start size has to be generous: a 50
    // px limit starts at 80 px.
    style.size = std::max(8.0f, 1.6f * max_height);
    style.weight = engine::FontStyle::Bold;
    style.color = color;
    style.max_width = max_width;
    style.max_height = max_height;
    return glyphs.draw_centered(canvas, s, cx, cy, style);
}

}  // namespace assets
