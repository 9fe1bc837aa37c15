#pragma once

#include "assets/generator/Canvas.h"

// One palette for every picture. The suit colours are the four-colour set
// the app uses for its own bid labels (clubs green, diamonds orange, hearts
// red, spades blue), so a card's printed symbol and the level the app writes
// beside it always agree.
namespace assets::palette {

// Ink for digits, letters and no trump.
inline constexpr Color kInk = Color::rgb(30, 40, 56);

inline constexpr Color kClubs = Color::rgb(48, 96, 0);
inline constexpr Color kDiamonds = Color::rgb(229, 81, 11);
inline constexpr Color kHearts = Color::rgb(203, 36, 32);
inline constexpr Color kSpades = Color::rgb(19, 53, 143);

inline constexpr Color kPass = Color::rgb(38, 122, 62);
inline constexpr Color kDouble = Color::rgb(196, 38, 38);
inline constexpr Color kRedouble = Color::rgb(28, 76, 160);

// Cards and tiles. Off: a white card with a quiet grey edge. On: a warm
// amber fill inside a thick blue edge. The app writes dark and suit-coloured
// labels on the "on" pictures too, so the selected fill stays light enough
// for every suit colour to read on it.
inline constexpr Color kCardTop = Color::rgb(255, 255, 255);
inline constexpr Color kCardBottom = Color::rgb(238, 234, 224);
inline constexpr Color kCardEdge = Color::rgb(140, 152, 166);
inline constexpr Color kOnTop = Color::rgb(255, 231, 140);
inline constexpr Color kOnBottom = Color::rgb(246, 198, 72);
inline constexpr Color kOnEdge = Color::rgb(28, 76, 150);

// Buttons, nine-slice.
inline constexpr Color kBlueTop = Color::rgb(78, 124, 184);
inline constexpr Color kBlueBottom = Color::rgb(46, 88, 146);
inline constexpr Color kBlueEdge = Color::rgb(30, 60, 104);
inline constexpr Color kGreenTop = Color::rgb(222, 240, 214);
inline constexpr Color kGreenBottom = Color::rgb(190, 222, 178);
inline constexpr Color kGreenEdge = Color::rgb(104, 150, 94);
inline constexpr Color kTealTop = Color::rgb(70, 128, 134);
inline constexpr Color kTealBottom = Color::rgb(44, 96, 104);
inline constexpr Color kTealEdge = Color::rgb(28, 68, 74);

// Edit field.
inline constexpr Color kFieldTop = Color::rgb(255, 255, 255);
inline constexpr Color kFieldBottom = Color::rgb(246, 248, 250);
inline constexpr Color kFieldEdge = Color::rgb(120, 134, 150);

// Panels. The tray is dark so that its white seat names, board number and
// lead arrow read on it; the entry panels are light because the app writes
// dark notes on them.
inline constexpr Color kTrayTop = Color::rgb(56, 76, 96);
inline constexpr Color kTrayBottom = Color::rgb(42, 58, 76);
inline constexpr Color kTrayEdge = Color::rgb(24, 34, 46);
inline constexpr Color kBoxTop = Color::rgb(230, 235, 241);
inline constexpr Color kBoxBottom = Color::rgb(208, 216, 226);
inline constexpr Color kBoxEdge = Color::rgb(96, 112, 130);
inline constexpr Color kPanelTop = Color::rgb(244, 246, 248);
inline constexpr Color kPanelBottom = Color::rgb(226, 231, 237);
inline constexpr Color kPanelEdge = Color::rgb(140, 152, 166);

// Seat strips: red when vulnerable, green when not, as on score cards.
inline constexpr Color kVulTop = Color::rgb(190, 60, 56);
inline constexpr Color kVulBottom = Color::rgb(158, 42, 40);
inline constexpr Color kNotVulTop = Color::rgb(66, 146, 96);
inline constexpr Color kNotVulBottom = Color::rgb(46, 118, 74);

// Alert badges: the bidder's own alert orange, the partner's violet.
inline constexpr Color kAlertSelf = Color::rgb(232, 108, 20);
inline constexpr Color kAlertPartner = Color::rgb(112, 72, 178);

inline constexpr Color kScreenBar = Color::rgb(58, 64, 72);
inline constexpr Color kWhite = Color::rgb(255, 255, 255);

}  // namespace assets::palette
