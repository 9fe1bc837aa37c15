#include "server/RequestCodes.h"

#include <cmath>

#include "net/JsonFunc_std.h"

namespace server {

std::optional<int> RequestCodes::read(const Json::Value* object, int key, int lo, int hi) {
    const Json::Value* m = JsonFunc_std::find_member(object, JsonFunc_std::key_text(key));
    long long n = 0;
    if (m == nullptr) {
        n = 0;
    } else if (m->isInt()) {
        n = m->asInt();
    } else if (m->isDouble()) {
        const double d = m->asDouble();
        // A whole number written as 36.0 is still 36; anything past int is
        // out of range whatever it would have wrapped to.
        if (!std::isfinite(d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX) {
            return std::nullopt;
        }
        n = static_cast<long long>(d);
    } else {
        return std::nullopt;
    }
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace server
