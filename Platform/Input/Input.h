// Touch input of the frame. The backend queues raw pointer events as they arrive (fingers, and
// the mouse acting as one more finger on desktop); at the start of each frame's input step they
// become the frame's touches, in the order the fingers went down, each with a small finger id
// (the lowest free one), a position in screen pixels (origin bottom left) and a phase:
//
//   Began (went down this frame), Moved, Stationary, Ended (lifted this frame), Canceled.
//
// A finger that goes down and up within one frame is reported Began in that frame and Ended in
// the next, so a quick tap is never lost. Ended and Canceled touches are gone the frame after.
//
// Keys: the backend queues the presses of the few keys the game answers to (a held key's
// auto-repeat is not a press); at the same step they become the frame's key presses, in the
// order they came, each with whether a Control key was held. They last one frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Core/Math.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
std::string_view EnumName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin bottom left
    Vec2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    std::int64_t pointer = 0;  // the device's id of the finger (the mouse is kMousePointer)
    Vec2 position;             // screen pixels, origin bottom left
};

inline constexpr std::int64_t kMousePointer = -1;

// The keys the game answers to; a backend drops every other key.
enum class Key { Escape, Backspace, Enter, Z, Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9 };
std::string_view EnumName(Key key);
// 0-9 for a digit key, nullopt for any other.
std::optional<int> DigitOf(Key key);
Key DigitKey(int digit);  // digit in 0..9

struct KeyPress {
    Key key = Key::Escape;
    bool control = false;  // a Control key was held
};

// The phase bookkeeping behind Input, usable on its own.
class TouchTracker {
public:
    // Turns one frame's events into that frame's touches.
    void Apply(const std::vector<PointerEvent>& events);
    const std::vector<Touch>& touches() const { return _touches; }
    void Clear();

private:
    struct Tracked {
        std::int64_t pointer = 0;
        Touch touch;
        bool endPending = false;  // lifted in the frame it began
        bool cancelPending = false;
        bool finished = false;    // reported Ended/Canceled; removed next frame
    };
    Tracked* Find(std::int64_t pointer);
    int FreeFingerId() const;

    std::vector<Tracked> _tracked;
    std::vector<Touch> _touches;
};

class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Where the mouse is (screen pixels), and whether there is one that has moved over the window.
    static Vec2 mousePosition() { return S()._mousePosition; }
    static bool mousePresent() { return S()._mousePresent; }

    // The key presses of this frame, in the order they came.
    static const std::vector<KeyPress>& keyPresses();

    // Backend side: queue events as they come; BeginFrame turns them into this frame's touches
    // and key presses.
    static void QueueEvent(const PointerEvent& event);
    static void QueueKeyPress(const KeyPress& press);
    static void SetMousePosition(Vec2 position);
    static void BeginFrame();
    static void Reset();
    // Removes and returns the events queued for this frame (a full-screen layer over the game that
    // takes the presses for itself); the game then sees none of them, nor this frame's keys.
    static std::vector<PointerEvent> TakeQueuedEvents();

    // Tests and autoplay: a finger down now and up one frame later, at a screen point.
    static void SimulateTap(Vec2 screenPosition);

private:
    struct State {
        Vec2 _mousePosition{};
        bool _mousePresent = false;
    };
    static State& S();
};

}  // namespace Platform
