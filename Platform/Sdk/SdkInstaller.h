// The installed implementation of an SDK facade (analytics, attribution, ads, the Android runtime,
// and any later facade), kept in the runtime context (RuntimeContext.h). Install puts one into the
// current context; Get finds the innermost context, from the current one outwards, that holds one
// (so an application's nested context sees what main or a test installed before it), and when none
// does makes the facade's default in the current context, which destroys it with itself.
//
// Each context's slot is serialised; a replaced or dying implementation is destroyed outside its
// lock, because its pending continuations may still ask for the instance (they then find the one of
// an enclosing context, or a fresh default). A reference from Get() stays valid until the next
// Install into that context or its end: install at start-up or in a test, never while other
// threads use the old implementation. A worker of an implementation may call Get() until that
// implementation's destructor has joined it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

template <class Interface>
class SdkInstaller {
public:
    using DefaultFactory = std::unique_ptr<Interface> (*)();

    explicit SdkInstaller(DefaultFactory makeDefault) : _makeDefault(makeDefault) {}

    Interface& Get() {
        Interface* found = nullptr;
        RuntimeContext::VisitOutwards([&found](RuntimeContext& context) {
            if (Slot* slot = context.Find<Slot>()) {
                std::lock_guard lock(slot->mutex);
                found = slot->installed.get();
            }
            return found != nullptr;
        });
        if (found) return *found;
        RuntimeContext::WithCurrent([this, &found](RuntimeContext& asking) {
            Slot& own = asking.Get<Slot>();
            std::lock_guard lock(own.mutex);
            if (!own.installed) own.installed = _makeDefault();
            found = own.installed.get();
        });
        return *found;
    }

    // Into the current context; null empties its slot (the enclosing context's, or a fresh default,
    // answers next).
    void Install(std::unique_ptr<Interface> implementation) {
        Slot& own = RuntimeContext::Current().Get<Slot>();
        std::unique_ptr<Interface> previous;
        {
            std::lock_guard lock(own.mutex);
            previous = std::exchange(own.installed, std::move(implementation));
        }
        previous.reset();
    }

    void Reset() { Install(_makeDefault()); }

private:
    // One context's implementation of this facade.
    struct Slot {
        std::mutex mutex;
        std::unique_ptr<Interface> installed;

        ~Slot() {
            std::unique_ptr<Interface> dying;
            {
                std::lock_guard lock(mutex);
                dying = std::move(installed);
            }
            dying.reset();
        }
    };

    const DefaultFactory _makeDefault;
};

}  // namespace Platform
