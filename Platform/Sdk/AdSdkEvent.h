// A notification list of the ad-mediation SDK. Unlike Platform::Event it may be raised from any
// thread while handlers are added and removed on another: the list is guarded, and a raise calls
// a snapshot of the handlers outside the lock, so a handler may run once more on another thread
// right after it was removed (handlers capture what they need by value, never a bare `this`).
// Handlers must not block on the main thread: the SDK's worker waits for them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Core/Log.h"

namespace Platform {

template <class... Args>
class AdSdkEvent {
public:
    using Handler = std::function<void(const Args&...)>;

    AdSdkEvent() = default;
    AdSdkEvent(const AdSdkEvent&) = delete;
    AdSdkEvent& operator=(const AdSdkEvent&) = delete;

    // Returns the id to remove it with; never 0.
    std::uint64_t Add(Handler handler) {
        std::lock_guard lock(_mutex);
        const std::uint64_t id = ++_nextId;
        _entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    // Removing an id that is not (or no longer) subscribed does nothing.
    void Remove(std::uint64_t id) {
        std::lock_guard lock(_mutex);
        std::erase_if(_entries, [id](const Entry& entry) { return entry.id == id; });
    }
    std::size_t HandlerCount() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }

    void Raise(const Args&... args) const {
        std::vector<std::shared_ptr<Handler>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot.reserve(_entries.size());
            for (const Entry& entry : _entries) snapshot.push_back(entry.handler);
        }
        for (const auto& handler : snapshot) {
            try {
                (*handler)(args...);
            } catch (const std::exception& error) {
                Log::Exception(error, "ad SDK notification handler");
            }
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    std::uint64_t _nextId = 0;
};

}  // namespace Platform
