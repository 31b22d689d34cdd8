// The root of everything the world owns: a unique instance number and a liveness token that checked
// handles observe. An object is alive until it is actually destroyed (destruction is deferred to
// the end of the frame); handles read null from then on.
//
// Liveness may be read on any thread (a worker hands a task and its target's handle to the main
// thread, and the executor checks the handle on the way): the token is atomic, so such a read sees
// either the live object or null. It only tells whether the object still lived at that instant;
// using the object itself stays a main-thread matter.
#pragma once

#include <atomic>
#include <memory>

namespace Platform {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return _instanceId; }

    // The token handles hold; it points at this object while it lives, at nothing afterwards.
    const std::shared_ptr<std::atomic<Object*>>& LifeToken() const { return _life; }

private:
    int _instanceId;
    std::shared_ptr<std::atomic<Object*>> _life;
};

// A checked reference to an object that may die while referenced: get() is null once it has.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) : _life(object ? static_cast<const Object*>(object)->LifeToken() : nullptr), _cached(object) {}

    T* get() const { return (_life && _life->load(std::memory_order_acquire)) ? _cached : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { _life.reset(); _cached = nullptr; }

private:
    std::shared_ptr<std::atomic<Object*>> _life;
    T* _cached = nullptr;
};

}  // namespace Platform
