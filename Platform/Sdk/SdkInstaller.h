// The one installed implementation of an SDK facade for the process (analytics, attribution, and
// any later facade): made on first use from the facade's default, replaced by Install (start-up,
// tests) and back to a fresh default by Reset. Access is serialised; the replaced implementation
// is destroyed outside the lock, because its pending continuations may still ask for the instance.
// A reference from Get() stays valid until the next Install or Reset: install at start-up or in a
// test, never while other threads use the old implementation.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace Platform {

template <class Interface>
class SdkInstaller {
public:
    using DefaultFactory = std::unique_ptr<Interface> (*)();

    explicit SdkInstaller(DefaultFactory makeDefault) : _makeDefault(makeDefault) {}

    Interface& Get() {
        std::lock_guard lock(_mutex);
        if (!_installed) _installed = _makeDefault();
        return *_installed;
    }

    void Install(std::unique_ptr<Interface> implementation) {
        std::unique_ptr<Interface> previous;
        {
            std::lock_guard lock(_mutex);
            previous = std::exchange(_installed, std::move(implementation));
        }
        previous.reset();
    }

    void Reset() { Install(_makeDefault()); }

private:
    DefaultFactory _makeDefault;
    std::mutex _mutex;
    std::unique_ptr<Interface> _installed;
};

}  // namespace Platform
