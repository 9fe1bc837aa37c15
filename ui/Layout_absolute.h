#pragma once

#include "engine/scene/Color.h"
#include "ui/Layout_absolute_base.h"

// A panel over a solid background of its own colour.
class Layout_absolute : public Layout_absolute_base {
public:
    static Layout_absolute* create();

    virtual engine::Color3B getColor3B_back() { return engine::Color3B(192, 192, 192); }
    void on_content_size_changed() override;

protected:
    Layout_absolute() = default;
    friend class engine::Node;
};
