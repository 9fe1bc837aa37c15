#include "engine/scene/RefCounted.h"

#include "engine/scene/AutoreleasePool.h"

namespace engine {

void RefCounted::release() {
    if (--refs_ == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

}  // namespace engine
