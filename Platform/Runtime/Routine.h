// Routines: functions that span frames, on C++20 coroutines.
//
//   Routine GameManager::C_InitGame() {
//       co_await DataManager::Instance->C_LoadLocalData();   // runs the child to its end
//       co_await WaitForSeconds(0.25f);                      // game time
//       co_await NextFrame();
//       co_await WaitUntil([this] { return _ready; });       // polled once per frame
//       co_await EndOfFrame();
//   }
//
// A Routine does nothing until it is started (Routines::Start, Component::StartRoutine) or awaited
// by a running routine. The scheduler owns started routines; stopping one destroys its frames.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "Platform/Core/Coroutine.h"
#include "Platform/Runtime/RoutineId.h"

namespace Platform {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, NextFrame, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double until = 0;            // Seconds: the game time to reach
    bool unscaled = false;       // Seconds: on the unscaled clock
    std::uint64_t frame = 0;     // NextFrame: resume in a later frame; EndOfFrame: this frame's end
    std::function<bool()> predicate;  // Until: resume once true
};

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(Coro::coroutine_handle<promise_type>::from_promise(*this)); }
        Coro::suspend_always initial_suspend() noexcept { return {}; }
        Coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        RoutineWait wait;
        std::exception_ptr exception;
    };
    using Handle = Coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !_handle; }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle _handle;
};

struct WaitForSeconds {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

// Wall-clock-independent but unaffected by the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame in which the predicate holds (checked once per frame, from the next).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};

// Waits for a routine started elsewhere to end.
WaitUntil WaitForRoutine(RoutineId id);

}  // namespace Platform
