#pragma once

namespace engine {

// Intrusive reference count for nodes, actions' targets and textures. UI
// thread only, so the count is a plain int.
//
// A new object starts with one reference. autorelease() hands that
// reference to the AutoreleasePool, which drops it at the end of the loop
// turn: an object that nobody retained by then is freed.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() { ++refs_; }
    void release();
    RefCounted* autorelease();
    int reference_count() const { return refs_; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    int refs_ = 1;
};

}  // namespace engine
