#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Color.h"

// The screen area every layout uses and the metrics derived from it. All of
// them scale with the shorter side S of the screen rectangle, so the whole
// interface grows and shrinks together.
class PublicFunc_ui {
public:
    // The visible area of the view; on a landscape view only its middle 3:4
    // part, so that the interface keeps a portrait shape.
    static engine::Rect getcalcRect_Screen();
    static engine::Rect getcalcRect_Screen(const engine::Rect& visible);

    static float getWidth_screenShortBoder();
    static float getcalc_Height_button();
    static float getcalc_Height_menuItem();
    static float getcalc_Height_smallButton();
    static float getcalc_FontSize_Button();
    static float getcalc_FontSize_smallButton();
    // The smallest text the players still read from across the table:
    // names and notes that do not fit are never drawn below it.
    static float legible_font_size();

    static std::string getFontName_wy();
    // Clubs green, diamonds orange, hearts red, spades blue, else black: the
    // colours of the suit pictures, so that a drawn suit matches them.
    static engine::Color4B colour_of_strain(int strain);
};
