#include "fw/log.h"
#include "fw/object.h"

namespace fw {

namespace {
AutoreleasePool*& currentPool() {
    static thread_local AutoreleasePool* pool = nullptr;
    return pool;
}
}  // namespace

Object::~Object() {
    if (alive_) *alive_ = false;
}

Object* Object::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

const std::shared_ptr<bool>& Object::aliveFlag() {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

AutoreleasePool::AutoreleasePool() : previous_(currentPool()) { currentPool() = this; }

AutoreleasePool::~AutoreleasePool() {
    drain();
    currentPool() = previous_;
}

void AutoreleasePool::drain() {
    // Releasing can autorelease more objects (a destructor creating a node is
    // unusual but legal), so keep going until the pool stays empty.
    while (!objects_.empty()) {
        std::vector<Object*> batch;
        batch.swap(objects_);
        for (Object* o : batch) o->release();
    }
}

AutoreleasePool& AutoreleasePool::current() {
    AutoreleasePool* pool = currentPool();
    if (!pool) {
        // A process-wide fallback so that code running outside a frame never leaks.
        static thread_local AutoreleasePool fallback;
        pool = currentPool();
        if (!pool) pool = &fallback;
    }
    return *pool;
}

}  // namespace fw
