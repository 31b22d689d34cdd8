// Class-wide events: a list of handlers that may be added and removed at any time, also while the
// event is being raised. Raising with no handler does nothing. A handler that throws is logged as
// an exception and the remaining handlers still run.
//
//   static Platform::Event<E_ItemType> OnItemAmountChanged;
//   _subscription = OnItemAmountChanged.Add([this](E_ItemType t) { ... });   // removed on reset
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Core/Log.h"

namespace Platform {

// Removes its handler when reset or destroyed. Safe to outlive the event.
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(std::weak_ptr<void> list, std::function<void(std::uint64_t)> remover, std::uint64_t id)
        : _list(std::move(list)), _remover(std::move(remover)), _id(id) {}
    EventSubscription(EventSubscription&& other) noexcept { *this = std::move(other); }
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _list = std::move(other._list);
            _remover = std::move(other._remover);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { Reset(); }

    void Reset() {
        if (_id != 0 && !_list.expired() && _remover) {
            _remover(_id);
        }
        _id = 0;
        _remover = nullptr;
        _list.reset();
    }
    bool Active() const { return _id != 0 && !_list.expired(); }

private:
    std::weak_ptr<void> _list;
    std::function<void(std::uint64_t)> _remover;
    std::uint64_t _id = 0;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _handlers(std::make_shared<HandlerList>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The handler stays until the returned subscription is reset or destroyed.
    [[nodiscard]] EventSubscription Add(Handler handler) {
        const std::uint64_t id = AddForever(std::move(handler));
        std::weak_ptr<HandlerList> weak = _handlers;
        return EventSubscription(
            std::weak_ptr<void>(_handlers), [weak](std::uint64_t removeId) {
                if (auto list = weak.lock()) RemoveFrom(*list, removeId);
            },
            id);
    }

    // For handlers that live as long as the program; remove by id.
    std::uint64_t AddForever(Handler handler) {
        const std::uint64_t id = ++_handlers->nextId;
        _handlers->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(std::uint64_t id) { RemoveFrom(*_handlers, id); }
    void Clear() { _handlers->entries.clear(); }
    std::size_t HandlerCount() const { return _handlers->entries.size(); }

    void Raise(Args... args) {
        if (_handlers->entries.empty()) return;
        // A snapshot: handlers added during the raise wait for the next one, handlers removed during
        // the raise are skipped.
        const auto snapshot = _handlers->entries;
        for (const auto& entry : snapshot) {
            if (!Contains(*_handlers, entry.id)) continue;
            try {
                (*entry.handler)(args...);
            } catch (const std::exception& error) {
                Log::Exception(error, "event handler");
            } catch (...) {
                Log::Exception("event handler: unknown exception");
            }
        }
    }
    void operator()(Args... args) { Raise(args...); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct HandlerList {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
    };

    static bool Contains(const HandlerList& list, std::uint64_t id) {
        for (const auto& entry : list.entries) {
            if (entry.id == id) return true;
        }
        return false;
    }
    static void RemoveFrom(HandlerList& list, std::uint64_t id) {
        std::erase_if(list.entries, [id](const Entry& entry) { return entry.id == id; });
    }

    std::shared_ptr<HandlerList> _handlers;
};

}  // namespace Platform
