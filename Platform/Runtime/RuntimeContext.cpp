/*
 * Links contexts into a chain and manages the slots that hold each one's state. The constructor
 * makes the new context current, and it stays current through its own destruction until objects
 * and then slots are gone, so code run by them still reaches this context. Slots are filled on
 * demand by Make and emptied by DestroySlots.
 */
#include "Platform/Runtime/RuntimeContext.h"

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Runtime/World.h"

namespace Platform {

RuntimeContext::RuntimeContext() {
    std::unique_lock link(s_chain);
    _previous = s_current.load(std::memory_order_acquire);
    s_current.store(this, std::memory_order_release);
}

RuntimeContext::~RuntimeContext() {
    DECANT_ASSERT(TryCurrent() == this, "destroy runtime contexts in the reverse order of their creation");
    // Objects go first, while everything their OnDestroy may reach is still there.
    DestroyObjects();
    DestroySlots();
    std::unique_lock unlink(s_chain);
    s_current.store(_previous, std::memory_order_release);
}

void RuntimeContext::DestroyObjects() {
    // Find is used so that a world never made isn't created just to be destroyed.
    if (World* world = Find<World>()) world->DestroyAll();
    Routines::StopAll();
    Tweens::KillAll();
}

RuntimeContext& RuntimeContext::Current() {
    RuntimeContext* current = TryCurrent();
    DECANT_ASSERT(current, "no runtime context: create an Application or HeadlessApp (or, in a test without a frame "
                           "loop, a RuntimeContext) first");
    return *current;
}

std::size_t RuntimeContext::NextSlotIndex() {
    static std::atomic<std::size_t> next{0};
    const std::size_t index = next.fetch_add(1);
    DECANT_ASSERT(index < kMaxSlots, "more kinds of context state than RuntimeContext::kMaxSlots: raise it");
    return index;
}

void* RuntimeContext::Make(std::size_t index, std::unique_ptr<Slot> (*create)()) {
    std::lock_guard lock(_making);
    // Two threads may both see an empty slot in Get; the later one finds the finished object here.
    // `create` runs under the lock, so a state's constructor must not make another slot.
    if (void* existing = _slots[index].load(std::memory_order_acquire)) return existing;
    std::unique_ptr<Slot> slot = create();
    void* object = slot->object();
    _made.emplace_back(index, std::move(slot));
    _slots[index].store(object, std::memory_order_release);
    return object;
}

void RuntimeContext::DestroySlots() {
    // Newest first; a destructor that reaches state already freed makes it afresh, and that is
    // freed in turn.
    for (;;) {
        std::unique_ptr<Slot> last;
        {
            std::lock_guard lock(_making);
            if (_made.empty()) return;
            last = std::move(_made.back().second);
            _slots[_made.back().first].store(nullptr, std::memory_order_release);
            _made.pop_back();
        }
        // Destroyed outside the lock, since the destructor may call Get and so need `_making`
        // itself.
        last.reset();
    }
}

}  // namespace Platform
