/*
 * Builds the sheet in two parts: a grid with each picture, its name and its size, and below it a
 * mock-up of screens made from the same pictures. The grid pairs pictures and drawn canvases by
 * index, so both vectors must have the same length and order. The mock-up instead asks for
 * pictures by path through Mock, which converts design points to sheet pixels and draws them whole
 * or nine-sliced. Later drawing covers earlier drawing, so the order of calls in the mock-up is
 * its stacking order.
 */
#include "assets/generator/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/generator/CardStyle.h"
#include "assets/generator/Palette.h"

namespace assets {

namespace {

constexpr int kColumns = 10;
constexpr float kCellW = 180;
// A cell holds 4 px of gap, the 150 px picture area and two 12 px text lines starting 156 and 172
// px down. A larger font or another line needs a taller cell.
constexpr float kCellH = 196;
constexpr float kPictureH = 150;
constexpr float kMargin = 12;
// Sheet pixels, not design points. The lowest block ends at point 720, which is 1080 px, and the
// caption starts at 1085 px, so a longer strip needs a larger value here.
constexpr float kInUseHeight = 1140;
// The strip of pictures in use is drawn at this many pixels per design point.
constexpr float kScale = 1.5f;

void checkerboard(Canvas& sheet, const Box& b) {
    const float step = 8;
    for (float y = b.y; y < b.y + b.h; y += step) {
        for (float x = b.x; x < b.x + b.w; x += step) {
            bool dark = (int((x - b.x) / step) + int((y - b.y) / step)) % 2 == 1;
            // The last row and column are cut to the box. An area 150 px high gets 18 full rows of
            // 8 px and one of 6 px.
            Box cell{x, y, std::min(step, b.x + b.w - x), std::min(step, b.y + b.h - y)};
            sheet.fill_round_rect(
                cell, 0,
                Paint::solid(dark ? Color::rgb(200, 200, 204) : Color::rgb(236, 236, 240)));
        }
    }
}

// Returns a pointer into `drawn`, valid only while that vector is left unchanged. The first match
// wins if a path occurs twice, and null means that the path is not listed.
const Canvas* find(const std::vector<Picture>& pictures, const std::vector<Canvas>& drawn,
                   const std::string& path) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].path == path) {
            return &drawn[i];
        }
    }
    return nullptr;
}

// The engine's nine-slice: a third of each side as the border, drawn at one
// picture pixel per design point, shrunk in proportion when the target is
// smaller than two borders.
void nine_slice(Canvas& sheet, const Canvas& pic, const Box& dst, float scale) {
    // Whole pixels keep the crops exact: a picture 100 px wide is cut at 33 and 67, leaving a
    // middle of 34 px.
    float bx = std::floor(pic.width() / 3.0f);
    float by = std::floor(pic.height() / 3.0f);
    // Capping at half the target keeps opposite borders from overlapping. A 33 px border at scale
    // 1.5 wants 49.5 px, but in a target 60 px wide it gets 30, and the middle column vanishes.
    // Width and height are capped independently.
    float tx = std::min(bx * scale, dst.w / 2);
    float ty = std::min(by * scale, dst.h / 2);
    float sx[4] = {0, bx, pic.width() - bx, float(pic.width())};
    float sy[4] = {0, by, pic.height() - by, float(pic.height())};
    float dx[4] = {dst.x, dst.x + tx, dst.x + dst.w - tx, dst.x + dst.w};
    float dy[4] = {dst.y, dst.y + ty, dst.y + dst.h - ty, dst.y + dst.h};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // A capped border leaves a middle slice of no size, which has nothing to draw.
            if (dx[i + 1] - dx[i] <= 0 || dy[j + 1] - dy[j] <= 0) {
                continue;
            }
            Canvas part =
                pic.crop(int(sx[i]), int(sy[j]), int(sx[i + 1] - sx[i]), int(sy[j + 1] - sy[j]));
            sheet.draw_scaled(part, Box{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
        }
    }
}

// Holds references only, so it must not outlive the sheet, vectors and painter it was made from.
// Mind the units: box takes design points and returns sheet pixels, while sprite, button and label
// expect positions already in sheet pixels.
struct Mock {
    Canvas& sheet;
    const std::vector<Picture>& pictures;
    const std::vector<Canvas>& drawn;
    GlyphPainter& glyphs;
    float x0;
    float y0;

    // Design points to sheet pixels, y downwards from the strip's top-left.
    Box box(float x, float y, float w, float h) const {
        return Box{x0 + x * kScale, y0 + y * kScale, w * kScale, h * kScale};
    }
    // A path that is not in the catalogue is skipped quietly, and the rest of the layout stays
    // where it is.
    void sprite(const std::string& path, const Box& b) const {
        if (const Canvas* pic = find(pictures, drawn, path)) {
            sheet.draw_scaled(*pic, b);
        }
    }
    void button(const std::string& path, const Box& b) const {
        if (const Canvas* pic = find(pictures, drawn, path)) {
            nine_slice(sheet, *pic, b, kScale);
        }
    }
    // The centre is in sheet pixels but the size is in design points, so 26 becomes 39 px here.
    // The result of the drawing is ignored, so a text with a glyph the font lacks is simply left
    // out.
    void label(const std::string& text, float cx, float cy, float size_points, Color c,
               engine::FontStyle weight = engine::FontStyle::Regular) const {
        TextStyle style;
        style.size = size_points * kScale;
        style.weight = weight;
        style.color = c;
        glyphs.draw_centered(sheet, text, cx, cy, style);
    }
    // Unlike label, this takes the position in sheet pixels and uses a fixed size that does not
    // follow kScale.
    void caption(const std::string& text, float x, float y) const {
        TextStyle style;
        style.size = 15;
        style.weight = engine::FontStyle::Regular;
        style.color = palette::kInk;
        glyphs.draw_at(sheet, text, x, y, style);
    }
};

const Color kTitle = Color::rgb(216, 226, 228);

}  // namespace

float ContactSheet::grid_height(std::size_t count) {
    // Rounds up so that a partly filled row counts: 23 pictures give (23 + 9) / 10 = 3 rows, or
    // 588 px. No pictures give a height of 0.
    std::size_t rows = (count + kColumns - 1) / kColumns;
    return rows * kCellH;
}

Canvas ContactSheet::render(const std::vector<Picture>& pictures, const std::vector<Canvas>& drawn,
                            GlyphPainter& glyphs) {
    float width = kColumns * kCellW + 2 * kMargin;
    // The three margins lie above the grid, between grid and strip, and below the strip. The
    // strip's top passed to draw_in_use counts the first two, so the two sums must stay in step.
    float height = grid_height(pictures.size()) + kInUseHeight + 3 * kMargin;
    Canvas sheet{int(width), int(height)};
    sheet.clear(Color::rgb(250, 250, 252));
    draw_grid(sheet, kMargin, pictures, drawn, glyphs);
    draw_in_use(sheet, 2 * kMargin + grid_height(pictures.size()), pictures, drawn, glyphs);
    return sheet;
}

void ContactSheet::draw_grid(Canvas& sheet, float top, const std::vector<Picture>& pictures,
                             const std::vector<Canvas>& drawn, GlyphPainter& glyphs) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Integer division and remainder turn the index into a cell: picture 23 lands in column 3
        // of row 2, at x = 12 + 540.
        float x = kMargin + (i % kColumns) * kCellW;
        float y = top + (i / kColumns) * kCellH;
        Box area{x + 6, y + 4, kCellW - 12, kPictureH};
        checkerboard(sheet, area);
        const Canvas& pic = drawn[i];
        // The limit of 1 means that small pictures are shown at their own size and only large ones
        // are reduced. A 180 by 240 picture in the 168 by 150 area gets the smaller ratio, 0.625,
        // and becomes 112.5 by 150.
        float s = std::min({area.w / pic.width(), area.h / pic.height(), 1.0f});
        Box dst{area.cx() - pic.width() * s / 2, area.cy() - pic.height() * s / 2, pic.width() * s,
                pic.height() * s};
        sheet.draw_scaled(pic, dst);
        std::string name = pictures[i].path;
        // With no slash in the path, find_last_of returns npos and adding 1 wraps to 0, so the
        // directory is empty and the file is the whole path.
        std::size_t slash = name.find_last_of('/');
        std::string dir = name.substr(0, slash + 1);
        std::string file = name.substr(slash + 1);
        TextStyle style;
        style.size = 12;
        style.weight = engine::FontStyle::Regular;
        style.color = palette::kInk;
        glyphs.draw_at(sheet, file, x + 6, y + kPictureH + 6, style);
        style.color = palette::kInk.mix(palette::kWhite, 0.45f);
        glyphs.draw_at(
            sheet, dir + "  " + std::to_string(pic.width()) + "x" + std::to_string(pic.height()),
            x + 6, y + kPictureH + 22, style);
    }
}

// The blocks are placed by hand in design points: a left column 600 wide, a right column starting
// at 610, and rows starting at 0, 300 and 610. Moving a block means checking its neighbours as
// well as kInUseHeight.
void ContactSheet::draw_in_use(Canvas& sheet, float top, const std::vector<Picture>& pictures,
                               const std::vector<Canvas>& drawn, GlyphPainter& glyphs) {
    Mock m{sheet, pictures, drawn, glyphs, kMargin, top};
    using engine::FontStyle;

    // The main screen: its background and the buttons on it.
    sheet.fill_round_rect(m.box(0, 0, 600, 150), 0, Paint::solid(Color::rgb(83, 128, 121)));
    m.button("image/button_back_blue.png", m.box(10, 10, 205, 103));
    m.label("刷新 Main 3", m.box(10, 10, 205, 103).cx(), m.box(10, 10, 205, 103).cy(), 26, kTitle);
    m.button("image/button_back_blue.png", m.box(225, 10, 110, 80));
    m.label("12", m.box(225, 10, 110, 80).cx(), m.box(225, 10, 110, 80).cy(), 40, kTitle);
    m.button("image/button_back_blue.png", m.box(345, 10, 110, 80));
    m.label("13", m.box(345, 10, 110, 80).cx(), m.box(345, 10, 110, 80).cy(), 40,
            Color::rgb(64, 64, 64));
    m.button("image/listctrlback.png", m.box(465, 10, 120, 68));
    m.label("-2轮-", m.box(465, 10, 120, 68).cx(), m.box(465, 10, 120, 68).cy(), 26,
            Color::rgb(255, 255, 0));
    m.button("image/button_back_green.png", m.box(225, 96, 250, 46));
    m.label("填写出场表 Fill line-up", m.box(225, 96, 250, 46).cx(), m.box(225, 96, 250, 46).cy(),
            20, Color::rgb(0, 0, 0));
    m.button("image/edit_back.png", m.box(10, 118, 210, 28));
    m.label("8000", m.box(10, 118, 210, 28).cx(), m.box(10, 118, 210, 28).cy(), 20,
            Color::rgb(0, 0, 0));

    // The tray: North's strip with a few bids, West's title, the lead area.
    float tx = 610;
    m.button("image/tray_back.png", m.box(tx, 0, 560, 290));
    m.sprite("image/seat_back_novul_noframe.png", m.box(tx + 20, 10, 480, 110));
    m.label("N", m.box(tx + 20, 10, 480, 110).cx() + 200, m.box(tx + 20, 10, 480, 110).cy(), 30,
            palette::kWhite.with_alpha(0.75f));
    struct Bid {
        const char* picture;
        const char* level;
        Color color;
    };
    const Bid bids[] = {{"image/bidbox/tray_bidlist_suit_0.png", "1", palette::kClubs},
                        {"image/bidbox/tray_bidlist_suit_35.png", "", palette::kInk},
                        {"image/bidbox/tray_bidlist_suit_4.png", "2", palette::kInk},
                        {"image/bidbox/tray_bidlist_suit_36.png", "", palette::kInk},
                        {"image/bidbox/tray_bidlist_suit_2.png", "4", palette::kHearts}};
    float card_h = 110;
    // Keeps the 180 to 240 proportion, which makes the card 82.5 points wide.
    float card_w = card_h * 180 / 240;
    for (int j = 0; j < 5; ++j) {
        // North lays its cards from the right, each over half of the last.
        Box b = m.box(tx + 20 + 480 - card_w - card_w * 0.5f * j, 10, card_w, card_h);
        m.sprite(bids[j].picture, b);
        // The entries with an empty level get no text over their picture.
        if (bids[j].level[0] != 0) {
            // Each later card covers the left half of the one before, so the level sits at three
            // quarters of the width, in the half that stays visible.
            m.label(bids[j].level, b.x + 0.75f * b.w, b.y + 0.3f * b.h, 0.42f * card_h,
                    bids[j].color, FontStyle::Bold);
        }
        if (j == 4) {
            // Scales a 64 px mark with the card: 64 * 110 / 240 is about 29.3 points. The boxes
            // below start from b, already in sheet pixels, so the mark has to be multiplied by
            // kScale there. Only the last card carries marks, as its left half is not covered.
            float mark = 64 * card_h / 240;
            m.sprite("image/bidbox/alert_byTray_self.png",
                     Box{b.x + 0.25f * b.w - mark * kScale / 2, b.y + b.h - 2 - mark * kScale,
                         mark * kScale, mark * kScale});
            m.sprite("image/bidbox/alert_byTray_pd.png",
                     Box{b.x + 0.75f * b.w - mark * kScale / 2, b.y + b.h - 2 - mark * kScale,
                         mark * kScale, mark * kScale});
        }
    }
    m.sprite("image/seat_back_vul_noframe.png", m.box(tx + 20, 125, 480, 40));
    m.label("W  (vulnerable)", m.box(tx + 20, 125, 480, 40).cx(), m.box(tx + 20, 125, 480, 40).cy(),
            22, palette::kWhite.with_alpha(0.75f));
    m.sprite("image/bidbox_big/TableScreen.png", m.box(tx + 20, 170, 110, 110));
    m.label("7", m.box(tx + 20, 170, 110, 110).cx(), m.box(tx + 20, 170, 110, 110).cy(), 40,
            palette::kWhite);
    for (int s = 0; s < 4; ++s) {
        Box b = m.box(tx + 140 + s * 104, 172, 100, 26);
        // One suit is shown selected, and only that one gets a rank written beside its sign.
        m.sprite("image/lead/suit_" + std::to_string(s) + (s == 2 ? "_on.png" : "_off.png"), b);
        if (s == 2) {
            m.label("K", b.x + 0.66f * b.w, b.cy(), 0.75f * 26, CardStyle::strain_color(s));
        }
    }
    const char* ranks[] = {"14", "13", "12", "11", "10"};
    for (int i = 0; i < 5; ++i) {
        m.sprite(std::string("image/lead/rank_") + ranks[i] + "_off.png",
                 m.box(tx + 140 + i * 83, 204, 80, 26));
    }
    for (int i = 0; i < 5; ++i) {
        Box b = m.box(tx + 140 + i * 83, 236, 80, 34);
        m.sprite(i == 1 ? "image/zr_checkbox_on.png" : "image/zr_checkbox_off.png", b);
        const char* t[] = {"make", "+1", "+2", "-1", "-2"};
        m.label(t[i], b.cx(), b.cy(), 0.5f * 34,
                i < 3 ? Color::rgb(192, 0, 0) : Color::rgb(0, 0, 144));
    }

    // The contract entry panel.
    float py = 300;
    m.button("image/input_contract/back.png", m.box(0, py, 600, 290));
    for (int s = 0; s < 5; ++s) {
        for (int row = 0; row < 2; ++row) {
            Box b = m.box(10 + s * 100, py + 10 + row * 68, 96, 64);
            // Row 0 shows level 3 and row 1 level 4, so the single selected card reads as four
            // hearts.
            bool on = row == 1 && s == 2;
            m.sprite("image/input_contract/bidcard_suit_" + std::to_string(s) +
                         (on ? "_on.png" : "_off.png"),
                     b);
            m.label(std::to_string(row + 3), b.x + 0.38f * b.w, b.y + 0.45f * b.h, 0.8f * 64,
                    s < 4 ? CardStyle::strain_color(s) : palette::kInk, FontStyle::Bold);
        }
    }
    const char* calls[] = {"35_off", "36_off", "37_on"};
    for (int i = 0; i < 3; ++i) {
        m.sprite(std::string("image/input_contract/bidcard_") + calls[i] + ".png",
                 m.box(10 + i * 100, py + 146, 96, 64));
    }
    const char* seats[] = {"N", "E", "S", "W"};
    for (int s = 0; s < 4; ++s) {
        Box b = m.box(10 + s * 124, py + 214, 120, 70);
        m.sprite(s == 1 ? "image/zr_checkbox_on.png" : "image/zr_checkbox_off.png", b);
        m.label(seats[s], b.cx(), b.cy(), 0.66f * 70, Color::rgb(0, 0, 32));
    }
    for (int s = 0; s < 4; ++s) {
        Box b = m.box(510, py + 10 + s * 70, 84, 62);
        m.sprite("image/lead/suit_" + std::to_string(s) + (s == 0 ? "_on.png" : "_off.png"), b);
        if (s == 0) {
            m.label("10", b.x + 0.66f * b.w, b.cy(), 0.75f * 62, CardStyle::strain_color(s));
        }
    }

    // The bid box over the tray, and the dialog check box.
    float bx = 610;
    // Has to come before the bid box, which lies on top of it.
    m.sprite("image/dlgback_mask.png", m.box(bx, py, 560, 290));
    m.button("image/bidbox/bidbox_back.png", m.box(bx + 40, py + 10, 480, 270));
    // Height of one row in points. Rows start at 12, 14 + 64, 16 + 128 and 20 + 192 below the
    // panel's top, and the last, at 0.9 of the height, ends at 269.6, inside the box that ends at
    // 280.
    float line = 64;
    for (int i = 0; i < 5; ++i) {
        // The fifth cell uses the picture numbered 0, not 5.
        std::string n = i < 4 ? std::to_string(i + 1) : "0";
        m.sprite("image/bidbox_big/level_" + n + (i == 1 ? "_on.png" : "_off.png"),
                 m.box(bx + 42 + i * 95, py + 12, 92, line));
    }
    for (int s = 0; s < 5; ++s) {
        m.sprite("image/bidbox_big/suit_" + std::to_string(s) + (s == 3 ? "_on.png" : "_off.png"),
                 m.box(bx + 42 + s * 95, py + 14 + line, 92, line));
    }
    m.sprite("image/bidbox_big/level_8_off.png", m.box(bx + 42, py + 16 + 2 * line, 156, line));
    m.sprite("image/bidbox_big/level_9_off.png", m.box(bx + 202, py + 16 + 2 * line, 116, line));
    m.sprite("image/bidbox_big/alert_on.png", m.box(bx + 400, py + 16 + 2 * line, 116, line));
    m.button("image/button_back_blue.png", m.box(bx + 42, py + 20 + 3 * line, 476, 0.9f * line));
    m.label("OK", m.box(bx + 42, py + 20 + 3 * line, 476, 0.9f * line).cx(),
            m.box(bx + 42, py + 20 + 3 * line, 476, 0.9f * line).cy(), 28, kTitle);

    // The top of this block in design points, not a centre as cy is elsewhere.
    float cy = 610;
    sheet.fill_round_rect(m.box(0, cy, 600, 110), 0, Paint::solid(Color::rgb(220, 220, 220)));
    for (int i = 0; i < 2; ++i) {
        Box b = m.box(10 + i * 270, cy + 10, 255, 85);
        m.sprite(i == 0 ? "image/CheckButton_off.png" : "image/CheckButton_on.png", b);
        m.label("清除叫牌", b.x + 0.55f * b.w, b.cy(), 0.5f * 85, Color::rgb(0, 96, 32));
    }
    // The box serves only to turn point 710 into sheet pixels. The 20 added afterwards is in
    // pixels and puts the text 5 px below the grey band.
    m.caption("Pictures in use, at the shapes the screens give them (1.5 px per point).", kMargin,
              m.box(0, cy + 100, 0, 0).y + 20);
}

}  // namespace assets
