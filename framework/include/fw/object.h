// Reference counting for everything the scene graph shares: nodes, actions,
// textures, animations. A node owns its children; `create` functions hand out
// objects held by the frame's autorelease pool, so an object nobody keeps dies
// at the end of the frame.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fw {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain() { ++refs_; }
    void release() {
        assert(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    // Hands one reference to the current autorelease pool.
    Object* autorelease();
    int refCount() const { return refs_; }

    // Shared flag that turns false when this object is destroyed.
    const std::shared_ptr<bool>& aliveFlag();

private:
    int refs_ = 1;
    std::shared_ptr<bool> alive_;
};

// Owning handle: retains on copy, releases on destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { if (p_) p_->retain(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~Ref() { if (p_) p_->release(); }
    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference the caller already holds.
    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Non-owning handle that knows when its object has gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p) { if (p_) alive_ = p_->aliveFlag(); }
    T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    T* p_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// Objects autoreleased while a pool is current are released when it drains.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Object* o) { objects_.push_back(o); }
    void drain();
    std::size_t size() const { return objects_.size(); }

    static AutoreleasePool& current();

private:
    std::vector<Object*> objects_;
    AutoreleasePool* previous_ = nullptr;
};

// The usual two-step construction: make, init, autorelease; null when init fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace fw
