#pragma once

#include <vector>

namespace engine {

class RefCounted;

// The references handed over by autorelease(), dropped at the end of each
// loop turn (the director drains it after drawing). Tests that make nodes
// outside a loop drain it themselves.
class AutoreleasePool {
public:
    static void add(RefCounted* object);
    static void drain();
    static std::size_t size();
};

}  // namespace engine
