// The engine's state in one owned object. The world and its objects, the scenes, routines, tweens,
// the game clock, the screen, input, frame demand, preferences, the canvases and the event system,
// the renderers' and colliders' registries, the application's switches and every class-wide
// `Instance` live in the current context; the static APIs (`Time::deltaTime()`, `Screen::width()`,
// `X::Instance`) are accessors into it. `Application` (and so `HeadlessApp`) creates one and
// destroys it with itself; a test that needs no frame loop makes a bare one. Destroying a context
// destroys every object of its world (their OnDestroy runs), stops its routines and kills its
// tweens, then frees the rest of its state, newest first.
//
// Contexts nest: a new one becomes current and the previous one is current again when it dies
// (destroy them in the reverse order of creation). What stays process-wide on purpose: the log,
// the shared random generator, unique-id counters, caches of immutable art and fonts, and the
// device services a program installs before its application exists (data directory, error dialog,
// offscreen renderer factory, audio mixer).
//
// The SDK facades' slots (Platform/Sdk, SdkInstaller.h) are the one inherited lookup: a program or a
// test installs an SDK into the context it has before its Application/HeadlessApp exists, and the
// application's nested context, having none of its own, sees that one (VisitOutwards). Nothing
// else is inherited: engine state stays per context.
//
// Each layer keeps its own state type private to its source and reaches it with
// `RuntimeContext::Current().Get<State>()`, so this header knows no layer above Runtime. Get is safe
// from any thread; the state it returns is not, unless its type says so.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace Platform {

class RuntimeContext {
public:
    RuntimeContext();
    ~RuntimeContext();
    RuntimeContext(const RuntimeContext&) = delete;
    RuntimeContext& operator=(const RuntimeContext&) = delete;

    // The current context; asserts when none exists (create an Application, a HeadlessApp, or in a
    // test without a frame loop a bare RuntimeContext).
    static RuntimeContext& Current();
    static RuntimeContext* TryCurrent() { return s_current.load(std::memory_order_acquire); }

    // Calls `visit(context)` for the current context, then each enclosing one outwards, until it
    // returns true. The walk holds a lock that a context's destructor takes to unlink itself, so a
    // context visited from another thread cannot be freed under the visit. Only for the lookups
    // documented above as inherited.
    template <class Visit>
    static void VisitOutwards(Visit&& visit) {
        std::shared_lock lock(s_chain);
        for (RuntimeContext* context = TryCurrent(); context; context = context->_previous) {
            if (visit(*context)) return;
        }
    }

    // Calls `use(current context)` under the same lock, so that another thread's use cannot meet a
    // freed context; `use` must not create or destroy a context.
    template <class Use>
    static void WithCurrent(Use&& use) {
        std::shared_lock lock(s_chain);
        use(Current());
    }

    // Destroys every object of the world (their OnDestroy runs), stops the routines and kills the
    // tweens, keeping the rest; the destructor does it first in any case.
    void DestroyObjects();

    // This context's one T, made (value-initialised) on first use.
    template <class T>
    T& Get() {
        const std::size_t index = SlotIndex<T>();
        if (void* existing = _slots[index].load(std::memory_order_acquire)) return *static_cast<T*>(existing);
        return *static_cast<T*>(Make(index, [] { return std::unique_ptr<Slot>(new TypedSlot<T>); }));
    }
    // This context's T if it was ever made, else null.
    template <class T>
    T* Find() const {
        return static_cast<T*>(_slots[SlotIndex<T>()].load(std::memory_order_acquire));
    }

private:
    struct Slot {
        virtual ~Slot() = default;
        virtual void* object() = 0;
    };
    template <class T>
    struct TypedSlot final : Slot {
        T value{};
        void* object() override { return &value; }
    };
    static constexpr std::size_t kMaxSlots = 96;

    static std::size_t NextSlotIndex();
    template <class T>
    static std::size_t SlotIndex() {
        static const std::size_t index = NextSlotIndex();
        return index;
    }
    void* Make(std::size_t index, std::unique_ptr<Slot> (*create)());
    void DestroySlots();

    static inline std::atomic<RuntimeContext*> s_current{nullptr};
    static inline std::shared_mutex s_chain;  // held shared by VisitOutwards, exclusive to unlink
    RuntimeContext* _previous = nullptr;
    std::array<std::atomic<void*>, kMaxSlots> _slots{};
    std::mutex _making;
    std::vector<std::pair<std::size_t, std::unique_ptr<Slot>>> _made;  // in the order they were made
};

}  // namespace Platform

namespace Platform {

// A value of the current context told apart by its tag, for state that has no type of its own:
// `return ContextValue<struct CamerasOfTheWorld, std::vector<Camera*>>();`. Name tags after what
// they hold and where: two tags of one name in one namespace are one slot.
template <class Tag, class T>
struct TaggedContextValue {
    T value{};
};
template <class Tag, class T>
T& ContextValue() {
    return RuntimeContext::Current().Get<TaggedContextValue<Tag, T>>().value;
}

}  // namespace Platform
