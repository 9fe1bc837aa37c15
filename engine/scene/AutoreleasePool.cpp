#include "engine/scene/AutoreleasePool.h"

#include "engine/scene/RefCounted.h"

namespace engine {
namespace {
std::vector<RefCounted*>& pool() {
    static std::vector<RefCounted*> objects;
    return objects;
}
}  // namespace

void AutoreleasePool::add(RefCounted* object) {
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    // A destructor may autorelease again (a node made while another dies):
    // keep draining until nothing is left.
    while (!pool().empty()) {
        std::vector<RefCounted*> batch;
        batch.swap(pool());
        for (RefCounted* o : batch) o->release();
    }
}

std::size_t AutoreleasePool::size() {
    return pool().size();
}

}  // namespace engine
