#include "ui/Layout_absolute.h"

Layout_absolute* Layout_absolute::create() {
    return engine::Node::create_initialised<Layout_absolute>();
}

void Layout_absolute::on_content_size_changed() {
    Layout_absolute_base::on_content_size_changed();
    set_background_color_type(engine::BackgroundColorType::Solid);
    set_background_color(getColor3B_back());
}
