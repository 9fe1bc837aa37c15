/*
 * Builds one fixed page of 480x720 and fills it from top to bottom with texts, controls,
 * containers and a grid of pictures. init() creates the page before the add functions, which place
 * everything in page coordinates, and scales it to the window last; later resizes change only the
 * page's anchor, scale and position. The helpers text() and button() return null when the engine
 * cannot create the node, so callers test the result before styling it further. The tap button's
 * listener is the one control that changes scene state: it raises taps_ and rewrites the label in
 * tap_count_.
 */
#include "app/GalleryScene.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/FontLocator.h"
#include "engine/base/ViewArea.h"
#include "engine/scene/Button.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Layout.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

using engine::Color3B;
using engine::Color4B;
using engine::HAlign;
using engine::Label;
using engine::Point;
using engine::Size;

namespace {

constexpr float kPageWidth = 480;
constexpr float kPageHeight = 720;
const char* const kFont = engine::FontLocator::kShippedFont;
constexpr Color4B kInk(236, 236, 228);
constexpr Color4B kRed(214, 40, 40);
constexpr Color4B kBlack(20, 20, 20);

// With the default anchor, `at` is the middle of the text's left edge, so labels of different
// sizes given the same y line up on their centres. The z order of 2 puts them above the card,
// which the page holds at 1.
Label* text(engine::Node* parent, const std::string& s, float size, Point at, Color4B color,
            Point anchor = Point(0, 0.5f)) {
    Label* l = Label::create(s, kFont, size);
    if (!l) return nullptr;
    l->set_text_color(color);
    l->set_anchor_point(anchor);
    l->set_position(at);
    parent->add_child(l, 2);
    return l;
}

engine::Button* button(engine::Node* parent, const std::string& picture, const std::string& title,
                       Size size, Point centre, int tag = engine::Node::kNoTag) {
    engine::Button* b = engine::Button::create(picture);
    if (!b) return nullptr;
    // Must be on for the picture to be stretched to `size` with its corners kept, as buttons of
    // many shapes share two pictures.
    b->set_scale9_enabled(true);
    b->set_content_size(size);
    b->set_anchor_point(Point(0.5f, 0.5f));
    b->set_position(centre);
    b->set_title_font_name(kFont);
    // The title follows the button's height up to a limit of 18: a height of 30 gives 13.5, 36
    // gives 16.2, and from 40 on it stays at 18.
    b->set_title_font_size(std::min(18.0f, size.height * 0.45f));
    // Light titles on the dark blue picture, dark ones on the light green.
    const bool light_picture = picture.find("green") != std::string::npos;
    b->set_title_color(light_picture ? Color4B(24, 48, 28) : Color4B(216, 226, 228));
    b->set_title_text(title);
    parent->add_child(b, 3, tag);
    return b;
}

}  // namespace

GalleryScene* GalleryScene::create() {
    return Node::create_initialised<GalleryScene>();
}

void GalleryScene::describe(engine::NodeInfo& info) const {
    info.type = "GalleryScene";
}

bool GalleryScene::init() {
    if (!Scene::init()) return false;
    page_ = engine::Node::create();
    page_->set_content_size(Size(kPageWidth, kPageHeight));
    add_child(page_, 0, kTagPage);
    engine::LayerColor* back =
        engine::LayerColor::create(Color4B(38, 46, 56), page_->get_content_size());
    // Order -1 keeps the background behind everything else on the page. If it could not be
    // created, the page is shown without it.
    if (back) page_->add_child(back, -1);
    add_texts(page_);
    add_controls(page_);
    add_containers(page_);
    add_pictures(page_);
    // Called by hand, since the page has no scale or position of its own until this has run.
    on_view_resized();
    return true;
}

void GalleryScene::on_view_resized() {
    // The page keeps its design size and is scaled to fit inside what the
    // window shows, centred: it never runs off a wide or a tall window.
    const engine::Rect vis = engine::ViewArea::visible();
    // The tighter direction decides. A visible area of 960x720 gives min(2, 1) = 1, so the page
    // stays 480 wide with 240 free on either side.
    const float s = std::min(vis.width() / kPageWidth, vis.height() / kPageHeight);
    page_->set_anchor_point(Point(0.5f, 0.5f));
    // An area without width or height would give a scale of 0; 1 is used instead, until the next
    // resize sets a real one.
    page_->set_scale(s > 0 ? s : 1);
    page_->set_position(vis.mid_x(), vis.mid_y());
}

void GalleryScene::add_texts(engine::Node* page) {
    text(page, "控件一览  Widget gallery", 24, Point(12, 700), kInk);
    text(page, "中文标签：叫牌、首攻与计分", 18, Point(12, 670), kInk);
    if (Label* l = text(page, "English label, bold", 18, Point(12, 644), kInk))
        l->set_font_weight(engine::FontWeight::Bold);
    if (Label* l = text(page, "Underlined 下划线", 18, Point(250, 644), kInk))
        l->set_underline(true);

    // The suits in the two-colour convention on a light card.
    engine::LayerColor* card = engine::LayerColor::create(Color4B(245, 245, 240), Size(226, 34));
    if (card) {
        card->set_position(12, 600);
        page->add_child(card, 1);
        // Positions are the card's own: y 17 is half its height of 34, and the suits stand 28
        // apart.
        text(card, "♠", 24, Point(8, 17), kBlack);
        text(card, "♥", 24, Point(36, 17), kRed);
        text(card, "♦", 24, Point(64, 17), kRed);
        text(card, "♣", 24, Point(92, 17), kBlack);
        text(card, "≡ ← ↓ ▪", 22, Point(124, 17), kBlack);
    }

    // Wrapping in fixed dimensions: Chinese breaks between characters.
    if (Label* wrap = Label::create(
            "固定尺寸的文字会自动换行，中文在字与字之间断开。Long English words wrap too.", kFont,
            15, Size(216, 70), HAlign::Center)) {
        wrap->set_text_color(kInk);
        // Anchored at its top left corner, the box of 216x70 covers x 252 to 468 and y 636 down to
        // 566.
        wrap->set_anchor_point(Point(0, 1));
        wrap->set_position(252, 636);
        page->add_child(wrap, 2);
    }

    // The centre anchor puts the middle of the label at the given point, where the default would
    // put its left edge.
    if (Label* r = text(page, "旋转 90° rotated", 16, Point(462, 480), Color4B(250, 210, 90),
                        Point(0.5f, 0.5f)))
        r->set_rotation(90);
    if (Label* r = text(page, "斜放 -20° tilted", 16, Point(400, 520), Color4B(140, 220, 160),
                        Point(0.5f, 0.5f)))
        r->set_rotation(-20);
}

void GalleryScene::add_controls(engine::Node* page) {
    button(page, "image/button_back_blue.png", "确定", Size(90, 40), Point(60, 560));
    button(page, "image/button_back_green.png", "Cancel 取消", Size(150, 50), Point(185, 560));
    button(page, "image/button_back_blue.png", "OK", Size(54, 54), Point(60, 506));
    if (engine::Button* off = button(page, "image/button_back_green.png", "Disabled 不可用",
                                     Size(160, 36), Point(185, 506)))
        off->set_enabled(false);

    engine::Button* tap = button(page, "image/button_back_blue.png", "点我 Tap me", Size(140, 44),
                                 Point(84, 452), kTagTapButton);
    tap_count_ = text(page, "点击次数 Taps: 0", 16, Point(170, 452), kInk);
    if (tap_count_) tap_count_->set_tag(kTagTapCount);
    if (tap) {
        // The listener keeps a bare `this`. The button hangs below page_, a child of this scene,
        // and the members it uses are the scene's.
        tap->add_touch_event_listener([this](engine::Button*, engine::TouchEventType e) {
            // One touch sends several event types; counting only Ended makes a tap count once.
            // Without the label nothing is counted.
            if (e != engine::TouchEventType::Ended || !tap_count_) return;
            ++taps_;
            tap_count_->set_string("点击次数 Taps: " + std::to_string(taps_));
        });
    }

    if (engine::CheckBox* c =
            engine::CheckBox::create("image/CheckButton_off.png", "image/CheckButton_on.png")) {
        c->set_content_size(Size(66, 22));
        c->set_anchor_point(Point(0.5f, 0.5f));
        c->set_position(45, 404);
        page->add_child(c, 3, kTagCheckBox);
    }
    if (engine::CheckBox* c =
            engine::CheckBox::create("image/zr_checkbox_off.png", "image/zr_checkbox_on.png")) {
        c->set_content_size(Size(40, 25));
        c->set_anchor_point(Point(0.5f, 0.5f));
        c->set_position(110, 404);
        // Starts selected, so that both the on and the off picture can be seen before anything is
        // tapped.
        c->set_selected(true);
        page->add_child(c, 3);
    }
    text(page, "复选框 check", 14, Point(140, 404), kInk);

    // Anchored at the left edge, the box ends at x 222, short of the scroll view that starts at
    // 236.
    if (engine::EditBox* e = engine::EditBox::create(Size(210, 38), "image/edit_back.png")) {
        e->set_anchor_point(Point(0, 0.5f));
        e->set_position(12, 356);
        e->set_font_name(kFont);
        e->set_font_size(18);
        e->set_font_color(Color4B(0, 0, 0));
        e->set_input_flag(engine::InputFlag::Password);
        e->set_placeholder("密码 password");
        page->add_child(e, 3, kTagPassword);
    }
    if (engine::EditBox* e = engine::EditBox::create(Size(210, 38), "image/edit_back.png")) {
        e->set_anchor_point(Point(0, 0.5f));
        e->set_position(12, 312);
        e->set_font_name(kFont);
        e->set_font_size(18);
        e->set_font_color(Color4B(0, 0, 0));
        // Filled in advance, to show plain text beside the password box, which has only a
        // placeholder.
        e->set_text("127.0.0.1");
        page->add_child(e, 3);
    }
}

void GalleryScene::add_containers(engine::Node* page) {
    // A scroll view of buttons: drag to scroll, tap a button.
    if (engine::ScrollView* sv = engine::ScrollView::create()) {
        sv->set_content_size(Size(110, 120));
        sv->set_position(236, 290);
        sv->set_background_color_type(engine::BackgroundColorType::Solid);
        sv->set_background_color(Color3B(60, 70, 84));
        sv->set_scroll_bar_color(Color3B(220, 220, 220));
        const int rows = 8;
        const float row_h = 34;
        // Eight rows of 34 make 272 of content in a view 120 high, which leaves 152 to scroll.
        sv->set_inner_container_size(Size(110, rows * row_h));
        for (int i = 0; i < rows; ++i) {
            // The buttons belong to the inner container and so move with it. Their centres count
            // down from its top, from 272 - 17 = 255 for row 1 to 17 for row 8, and their tags run
            // from 200 to 207.
            button(sv->get_inner_container(), "image/button_back_green.png",
                   "行 Row " + std::to_string(i + 1), Size(96, 30),
                   Point(55, rows * row_h - row_h / 2 - i * row_h), 200 + i);
        }
        // Comes after the inner size is set, since where the top lies depends on it; row 1 is then
        // the first in view.
        sv->jump_to_top();
        page->add_child(sv, 3, kTagScrollView);
    }

    // An absolute layout with a background colour and a draw node in it.
    if (engine::Layout* layout = engine::Layout::create()) {
        layout->set_content_size(Size(110, 120));
        layout->set_position(358, 290);
        layout->set_background_color_type(engine::BackgroundColorType::Solid);
        layout->set_background_color(Color3B(192, 192, 192));
        page->add_child(layout, 3);
        if (engine::DrawNode* d = engine::DrawNode::create(2)) {
            d->set_content_size(Size(110, 120));
            d->draw_solid_rect(Point(8, 8), Point(50, 50), Color4B(200, 40, 40));
            d->draw_solid_rect(Point(58, 8), Point(102, 50), Color4B(30, 120, 60));
            d->draw_rect(Point(8, 60), Point(102, 84), Color4B(20, 20, 120));
            layout->add_child(d, 1);
        }
        text(layout, "布局 Layout", 14, Point(8, 104), kBlack);
    }
}

std::vector<std::string> GalleryScene::picture_names(const std::string& resource_root) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const char* dir : {"image", "publicImage"}) {
        // A new error code for each folder: a missing one sets it at once and its loop does not
        // run, while the other folder is still listed. With an error code passed in, these calls
        // report a failure there instead of throwing.
        std::error_code ec;
        const fs::path base = fs::path(resource_root) / dir;
        for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end;
             it.increment(ec)) {
            // The comparison is exact, so a file ending in ".PNG" is left out.
            if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
            // generic_string() writes forward slashes on every platform, which resource names
            // need.
            names.push_back(fs::relative(it->path(), resource_root, ec).generic_string());
        }
    }
    // The file system gives entries in no fixed order; sorting keeps each picture in the same cell
    // from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

void GalleryScene::add_pictures(engine::Node* page) {
    // Every picture of the app in a grid below the widgets, each fitted
    // into its cell with its proportions kept.
    const std::vector<std::string> names =
        picture_names(engine::TextureCache::shared().resource_root());
    // The largest square cell with which all of them fit below the widgets.
    const float top = 270;
    // Shrinks the cell until the rows fit. With 60 names, 48 gives 10 columns and 6 rows, 288 high
    // and too much for 270; 47 and 46 fail as well, and 45 gives exactly 270 and stops the loop.
    float cell = 48;
    int columns = 10;
    for (; cell > 12; cell -= 1) {
        columns = static_cast<int>(kPageWidth / cell);
        // Rounds up, so that a last row that is not full still counts: 61 names in 10 columns give
        // 70 / 10 = 7 rows.
        const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
        if (rows * cell <= top) break;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        engine::Sprite* s = engine::Sprite::create(names[i]);
        // Leaves the cell empty; later pictures keep their places, because a position follows from
        // `i` and not from the sprites made so far.
        if (!s) continue;
        const Size p = s->get_picture_size();
        // Leaves a margin of 2 on each side and enlarges small pictures too. In a cell of 45, a
        // picture of 200x100 gets min(0.205, 0.41) and is drawn 41 by 20.5. A picture without a
        // size keeps scale 1, which avoids dividing by zero.
        const float fit =
            p.width > 0 && p.height > 0 ? std::min((cell - 4) / p.width, (cell - 4) / p.height) : 1;
        s->set_anchor_point(Point(0.5f, 0.5f));
        s->set_scale(fit);
        const int col = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Rows fill from left to right and from the top down. With cells of 45 in 10 columns,
        // index 12 is column 2 of row 1, centred at (112.5, 202.5).
        s->set_position(cell / 2 + col * cell, top - cell / 2 - row * cell);
        page->add_child(s, 1);
    }
}
