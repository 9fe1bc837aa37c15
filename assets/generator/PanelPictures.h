#pragma once

#include <vector>

#include "assets/generator/PictureCatalogue.h"

namespace assets {

// The pictures that frame things: nine-slice button and field backgrounds,
// panel backgrounds, the seat strips, the mask and the check boxes.
class PanelPictures {
public:
    static void add_to(std::vector<Picture>& out);

private:
    static void add_app_icon(std::vector<Picture>& out);
    static void add_buttons(std::vector<Picture>& out);
    static void add_panels(std::vector<Picture>& out);
    static void add_check_boxes(std::vector<Picture>& out);
};

}  // namespace assets
