/*
 * Turns queued pointer events and key presses into the touches and keys of one frame. QueueEvent
 * and QueueKeyPress fill the queues; Input::BeginFrame empties them and hands the events to
 * TouchTracker::Apply, whose result the touch getters then read. Simulated releases wait in a
 * second queue that is swapped in a frame later.
 */
#include "Platform/Input/Input.h"

#include <algorithm>

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

Input::State& Input::S() { return RuntimeContext::Current().Get<State>(); }

std::string_view EnumName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "Began";
}

std::string_view EnumName(Key key) {
    switch (key) {
        case Key::Escape: return "Escape";
        case Key::Backspace: return "Backspace";
        case Key::Enter: return "Enter";
        case Key::Z: return "Z";
        default: break;
    }
    static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const std::optional<int> digit = DigitOf(key);
    return digit ? kDigits[*digit] : "?";
}

// Relies on the digit keys being declared in a row, as DigitKey does; a key inserted among them
// would break both. Digit7 lies 7 past Digit0 and gives 7, while Z lies at -1 and gives nullopt.
std::optional<int> DigitOf(Key key) {
    const int offset = static_cast<int>(key) - static_cast<int>(Key::Digit0);
    if (offset < 0 || offset > 9) return std::nullopt;
    return offset;
}

Key DigitKey(int digit) {
    DECANT_ASSERT(digit >= 0 && digit <= 9, "DigitKey: pass a digit from 0 to 9");
    return static_cast<Key>(static_cast<int>(Key::Digit0) + digit);
}

// Skipping finished entries lets a pointer that lifts and goes down again in one batch start a new
// touch. The result points into _tracked, so it is good only until that vector changes.
TouchTracker::Tracked* TouchTracker::Find(std::int64_t pointer) {
    for (Tracked& tracked : _tracked) {
        if (tracked.pointer == pointer && !tracked.finished) return &tracked;
    }
    return nullptr;
}

// With ids 0 and 2 taken this gives 1. Finished entries hold their id until the next Apply, so two
// touches of one frame never share one.
int TouchTracker::FreeFingerId() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(_tracked.begin(), _tracked.end(),
                                      [id](const Tracked& t) { return t.touch.fingerId == id; });
        if (!used) return id;
    }
}

void TouchTracker::Apply(const std::vector<PointerEvent>& events) {
    // Must come before the events, so that the ids of touches that ended last frame are free for
    // new presses.
    std::erase_if(_tracked, [](const Tracked& t) { return t.finished; });
    for (Tracked& tracked : _tracked) {
        tracked.touch.deltaPosition = {0, 0};
        // A lift held back in the frame the touch began is reported now; an end wins over a cancel
        // if both are flagged.
        if (tracked.endPending || tracked.cancelPending) {
            tracked.touch.phase = tracked.endPending ? TouchPhase::Ended : TouchPhase::Canceled;
            tracked.finished = true;
        } else {
            tracked.touch.phase = TouchPhase::Stationary;
        }
    }
    for (const PointerEvent& event : events) {
        Tracked* tracked = Find(event.pointer);
        switch (event.kind) {
            case PointerEvent::Kind::Down: {
                if (tracked) break;  // already down: a repeated press is not a new touch
                Tracked fresh;
                fresh.pointer = event.pointer;
                fresh.touch.fingerId = FreeFingerId();
                fresh.touch.position = event.position;
                fresh.touch.phase = TouchPhase::Began;
                _tracked.push_back(fresh);
                break;
            }
            case PointerEvent::Kind::Move: {
                // Once a lift is held back, the touch keeps the position of its release.
                if (!tracked || tracked->endPending || tracked->cancelPending) break;
                // Deltas add up over the batch: moves from x = 10 to 14 and on to 11 leave 1, not
                // -3.
                tracked->touch.deltaPosition += event.position - tracked->touch.position;
                tracked->touch.position = event.position;
                // A touch that began in this batch stays Began however far it moves, or its start
                // would go unseen.
                if (tracked->touch.phase != TouchPhase::Began && tracked->touch.deltaPosition != Vec2{0, 0}) {
                    tracked->touch.phase = TouchPhase::Moved;
                }
                break;
            }
            case PointerEvent::Kind::Up:
            case PointerEvent::Kind::Cancel: {
                if (!tracked) break;
                const bool cancel = event.kind == PointerEvent::Kind::Cancel;
                tracked->touch.deltaPosition += event.position - tracked->touch.position;
                tracked->touch.position = event.position;
                // Began has to be visible for one frame, so the lift of a touch that new is only
                // flagged here and the next Apply reports it. An older touch ends at once.
                if (tracked->touch.phase == TouchPhase::Began) {
                    (cancel ? tracked->cancelPending : tracked->endPending) = true;
                } else {
                    tracked->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
                    tracked->finished = true;
                }
                break;
            }
        }
    }
    // Rebuilt from _tracked, finished entries included, so that an Ended or Canceled touch is seen
    // for one frame.
    _touches.clear();
    for (const Tracked& tracked : _tracked) _touches.push_back(tracked.touch);
}

void TouchTracker::Clear() {
    _tracked.clear();
    _touches.clear();
}

namespace {
TouchTracker& Tracker() {
    return ContextValue<struct InputTracker, TouchTracker>();
}
std::vector<PointerEvent>& Queue() {
    return ContextValue<struct InputQueue, std::vector<PointerEvent>>();
}
std::vector<PointerEvent>& Deferred() {  // simulated releases waiting for the next frame
    return ContextValue<struct InputDeferred, std::vector<PointerEvent>>();
}
std::vector<KeyPress>& QueuedKeys() {
    return ContextValue<struct InputQueuedKeys, std::vector<KeyPress>>();
}
std::vector<KeyPress>& FrameKeys() {
    return ContextValue<struct InputFrameKeys, std::vector<KeyPress>>();
}
}  // namespace

int Input::touchCount() { return static_cast<int>(Tracker().touches().size()); }

Touch Input::GetTouch(int index) {
    DECANT_ASSERT(index >= 0 && index < touchCount(), "Input::GetTouch: index out of range; check touchCount() first");
    return Tracker().touches()[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return Tracker().touches(); }

const std::vector<KeyPress>& Input::keyPresses() { return FrameKeys(); }

void Input::QueueKeyPress(const KeyPress& press) { QueuedKeys().push_back(press); }

void Input::QueueEvent(const PointerEvent& event) {
    Queue().push_back(event);
    if (event.pointer == kMousePointer) SetMousePosition(event.position);
}

void Input::SetMousePosition(Vec2 position) {
    S()._mousePosition = position;
    S()._mousePresent = true;
}

void Input::BeginFrame() {
    std::vector<PointerEvent> events;
    events.swap(Queue());
    Tracker().Apply(events);
    // The queue is empty by now, so the deferred releases become the first entries of the next
    // frame's batch and Deferred is left empty.
    Queue().swap(Deferred());
    // Without this clear, the swap would put last frame's presses back in the queue and they would
    // be reported again.
    FrameKeys().clear();
    FrameKeys().swap(QueuedKeys());
}

// Has to run ahead of BeginFrame in the input step, since that call empties the same queues.
std::vector<PointerEvent> Input::TakeQueuedEvents() {
    std::vector<PointerEvent> events;
    events.swap(Queue());
    QueuedKeys().clear();
    return events;
}

void Input::Reset() {
    Tracker().Clear();
    Queue().clear();
    Deferred().clear();
    QueuedKeys().clear();
    FrameKeys().clear();
    S()._mousePresent = false;
    S()._mousePosition = {};
}

void Input::SimulateTap(Vec2 screenPosition) {
    // The counter lives on across Reset, so each tap gets a new pointer id and several taps in one
    // frame stay separate fingers.
    static std::int64_t next = 1'000'000;
    const std::int64_t pointer = next++;
    Queue().push_back({PointerEvent::Kind::Down, pointer, screenPosition});
    // For a tap made before BeginFrame of frame 5, that call applies the press and moves this
    // release to the queue; frame 6 then reports Ended.
    Deferred().push_back({PointerEvent::Kind::Up, pointer, screenPosition});
}

}  // namespace Platform
