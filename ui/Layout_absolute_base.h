#pragma once

#include "engine/scene/Layout.h"

// The base of the terminal's panels: a container whose children stand where
// they are put. The engine's layout already places children absolutely, so
// this only names the family.
class Layout_absolute_base : public engine::Layout {
public:
    static Layout_absolute_base* create();
    bool init() override;

protected:
    Layout_absolute_base() = default;
    friend class engine::Node;
};
