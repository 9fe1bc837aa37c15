#pragma once

#include <string>

#include "util/ArrayNum_bb.h"

class IntArray_bb : public ArrayNum_bb<int> {
public:
    // The numbers in stored order with consecutive runs as "first~last",
    // joined with ",": 1 2 3 5 gives "1~3,5".
    std::string getTipString() const;
};
