#pragma once

#include <string>

#include "assets/generator/Canvas.h"
#include "assets/generator/GlyphPainter.h"

namespace assets {

enum class CardState { Off, On };

// The shared look of every card, tile and check box, so that a level in the
// bid box, a contract card and a lead suit read as one family.
class CardStyle {
public:
    // Draws the card body filling the canvas (less a hairline margin for the
    // anti-aliased edge) and returns the box inside its border.
    static Box card(Canvas& canvas, CardState state);
    // A card filled with one strong colour, for the pass, double and
    // redouble cards that lie on the tray (no selection state).
    static Box coloured_card(Canvas& canvas, Color top, Color bottom);

    // The symbol of strain 0..3 (clubs to spades) and its colour; strain 4
    // (no trump) is "NT" in ink.
    static std::string strain_text(int strain);
    static Color strain_color(int strain);
    static bool is_suit(int strain) { return strain >= 0 && strain < 4; }

    // Draws a strain sign centred on (cx, cy): a suit symbol `height` high,
    // or "NT" a little lower so that both letters fit in `max_width`.
    static bool strain(Canvas& canvas, GlyphPainter& glyphs, int strain, float cx, float cy,
                       float height, float max_width, Color color);

    // A check mark centred on (cx, cy), `size` wide.
    static void check_mark(Canvas& canvas, float cx, float cy, float size, float stroke,
                           Color color);

    // Text in the app's bold face, ink centred and fitted into the box.
    static bool text(Canvas& canvas, GlyphPainter& glyphs, const std::string& s, float cx, float cy,
                     float max_width, float max_height, Color color);

private:
    static float min_side(const Canvas& canvas);
};

}  // namespace assets
