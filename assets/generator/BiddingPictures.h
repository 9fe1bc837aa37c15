#pragma once

#include <vector>

#include "assets/generator/PictureCatalogue.h"

namespace assets {

// The pictures that carry calls and cards: the bid box's levels, strains,
// calls and alert box; the bid cards on the tray and their alert marks; the
// contract cards of the entry panel; the lead suits and ranks.
class BiddingPictures {
public:
    static void add_to(std::vector<Picture>& out);

private:
    static void add_bid_box(std::vector<Picture>& out);
    static void add_tray_cards(std::vector<Picture>& out);
    static void add_contract_cards(std::vector<Picture>& out);
    static void add_lead(std::vector<Picture>& out);
};

}  // namespace assets
