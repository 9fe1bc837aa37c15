#pragma once

#include <string>
#include <vector>

#include "support/WireValues.h"

namespace test_support {

// A bidding in the form the server sends it: each call's code, then its mark.
inline std::string bidding(const std::vector<int>& codes) {
    std::string text;
    for (int c : codes) {
        text.push_back(static_cast<char>(c));
        text.push_back(' ');
    }
    return text;
}

}  // namespace test_support
