#pragma once

#include <json/json.h>

#include <climits>
#include <optional>

namespace server {

// Numbers from a terminal, read as the whole numbers they were sent as and
// checked against their range before anything narrows them: read through
// a one-byte code first, a contract of 300 would pass as 44 (3♥), and read
// through the lenient readers, a fraction or a number past int would pass
// as some nearby or default value.
class RequestCodes {
public:
    // The member `key` of `object` when it is a whole number in [lo, hi]; 0
    // when there is no such member (a writer leaves 0 out), provided 0 is in
    // the range; nullopt for anything else: a text, a fraction, a number out
    // of range.
    static std::optional<int> read(const Json::Value* object, int key, int lo = INT_MIN,
                                   int hi = INT_MAX);
};

}  // namespace server
