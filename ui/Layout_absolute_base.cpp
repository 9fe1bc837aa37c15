#include "ui/Layout_absolute_base.h"

Layout_absolute_base* Layout_absolute_base::create() {
    return engine::Node::create_initialised<Layout_absolute_base>();
}

bool Layout_absolute_base::init() {
    return engine::Layout::init();
}
