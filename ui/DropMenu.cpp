#include "ui/DropMenu.h"

#include <algorithm>

#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

DropMenu* DropMenu::create() {
    return engine::Node::create_initialised<DropMenu>();
}

bool DropMenu::init() {
    if (!engine::Layout::init()) return false;
    set_background_color_type(engine::BackgroundColorType::None);
    set_touch_enabled(true);
    set_swallow_touches(true);
    set_touch_area(engine::TouchListener::Area::Anywhere);
    return true;
}

DropMenu* DropMenu::afxShowMenu(const std::vector<MenuItem_data>& items, engine::Node* target,
                                Button_bb::SEL_CallFuncInt handler, engine::Node* parent,
                                int placement, float width) {
    if (items.empty() || parent == nullptr) return nullptr;
    const engine::Rect screen = PublicFunc_ui::getcalcRect_Screen();
    if (width <= 0) width = 0.6f * std::min(screen.width(), screen.height());
    const float item_height = PublicFunc_ui::getcalc_Height_menuItem();
    const engine::Size size(width,
                            std::max(item_height, item_height * static_cast<float>(items.size())));
    const engine::Rect inner = RectFunc_ui::Rect_add_sub(
        screen, engine::Size(-0.08f * screen.width(), -0.08f * screen.height()));

    const int column = placement / 10;
    const int row = placement % 10;
    engine::Point position(RectFunc_ui::CenterX(screen), RectFunc_ui::CenterY(screen));
    engine::Point anchor(0.5f, 0.5f);
    if (column >= 1 && column <= 3 && row >= 1 && row <= 3 && placement >= 11 && placement <= 33) {
        const float xs[] = {inner.min_x(), RectFunc_ui::CenterX(inner), inner.max_x()};
        const float ys[] = {inner.max_y(), RectFunc_ui::CenterY(inner), inner.min_y()};
        const float ax[] = {0, 0.5f, 1};
        const float ay[] = {1, 0.5f, 0};
        position = engine::Point(xs[column - 1], ys[row - 1]);
        anchor = engine::Point(ax[column - 1], ay[row - 1]);
    }

    DropMenu* menu = create();
    if (menu == nullptr) return nullptr;
    menu->m_pTarget = target;
    menu->m_pfnCallback = std::move(handler);
    menu->m_vecItems = items;
    parent->add_child(menu, 9999);
    menu->set_anchor_point(anchor);
    menu->set_position(position);
    menu->set_content_size(size);
    return menu;
}

void DropMenu::on_content_size_changed() {
    engine::Layout::on_content_size_changed();
    if (m_vecButtons.empty()) {
        for (const MenuItem_data& item : m_vecItems) {
            Button_bb* button = Button_bb::CreateButton_20190721(
                "image/button_back_green.png", item.get_strMenuItem_Text(), item.get_iMenuItem_ID(),
                this, [this](int id) { OnClickBtn(id); });
            if (button == nullptr) continue;
            button->set_title_color(engine::Color4B(0, 0, 0, 255));
            if (!item.get_bMenuItem_Enable()) {
                button->set_enabled(false);
                button->set_title_color(engine::Color4B(128, 128, 128, 255));
            }
            m_vecButtons.emplace_back(button);
        }
    }
    const engine::Size size = get_content_size();
    const float item_height = PublicFunc_ui::getcalc_Height_menuItem();
    for (std::size_t k = 0; k < m_vecButtons.size(); ++k) {
        Button_bb* button = m_vecButtons[k].get();
        button->set_content_size(engine::Size(size.width, item_height));
        button->set_position(size.width / 2,
                             size.height - static_cast<float>(k) * item_height - item_height / 2);
        RectFunc_ui::fit_label_width(button->get_title_label(), size.width - item_height / 4);
    }
}

void DropMenu::OnClickBtn(int id) {
    engine::Ref<engine::Node> keep(this);
    if (m_pfnCallback) {
        Button_bb::SEL_CallFuncInt handler = m_pfnCallback;
        engine::Ref<engine::Node> keep_target(m_pTarget);
        handler(id);
    }
    close();
}

void DropMenu::close() {
    if (get_parent() != nullptr) remove_from_parent();
}

bool DropMenu::on_touch_began(const engine::Touch&) {
    return true;
}

void DropMenu::on_touch_ended(const engine::Touch&) {
    close();
}

void DropMenu::on_touch_cancelled(const engine::Touch&) {
    close();
}

void DropMenu::describe(engine::NodeInfo& info) const {
    engine::Layout::describe(info);
    info.type = "DropMenu";
}
