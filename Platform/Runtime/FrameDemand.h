// Which frames the window draws. The real-time loop (Application::Run) draws a frame only when
// something in it asked to be seen; otherwise it runs the game's logic without drawing and waits
// for input or the next due routine. The parts that move ask by themselves: a stepping tween
// (unless marked ambient), a routine that resumed, live particles, input and window events, object
// creation, activation and destruction, component enabling, scene loads, and every setter of what
// is drawn (transforms, sprites, colours, text, canvases, UI graphics) whose value really changes
// (VisibleChange.h). Only what changes the picture without a setter (particles stepping their own
// state, a backend's overlay) calls Request() itself.
//
// Ambient effects (the sky's sparks, the bubbles in the flasks) ask with RequestAmbient(): endless
// and slow, they are drawn at the ambient rate while nothing else moves, and at the full rate
// with everything else otherwise.
//
// Requests belong on the main thread, during a frame. Work handed over from another thread calls
// Wake(), which also cuts the loop's wait short. Headless runs (the virtual clock) draw every frame
// whatever was asked.
#pragma once

namespace Platform {

enum class FrameNeed { None = 0, Ambient = 1, Full = 2 };

class FrameDemand {
public:
    // Something visible changed in this frame: draw it, and run the next frame at the full rate.
    static void Request();
    // An ambient effect moved: draw at the ambient rate while nothing else asks.
    static void RequestAmbient();
    // From any thread: something was handed to the main thread. Asks for a frame and wakes the
    // loop if it waits for events (through the device backend's waker; without one the request
    // is seen by the next frame).
    static void Wake();
    // The device backend's way to end its wait early; called from any thread. Null removes it.
    static void SetWaker(void (*waker)());

    // While one exists on this thread, Request() asks only at the ambient rate: an ambient effect
    // (an ambient tween's step, the flasks' bubbles) moves things through setters that ask by
    // themselves (VisibleChange.h).
    class AmbientScope {
    public:
        AmbientScope();
        ~AmbientScope();
        AmbientScope(const AmbientScope&) = delete;
        AmbientScope& operator=(const AmbientScope&) = delete;
    };

    // While one exists, every frame is requested (a run that must go at the full rate throughout,
    // such as autoplay in a window).
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // The loop's side: the strongest request since the last Take (holds included), cleared.
    static FrameNeed Take();
    static FrameNeed Pending();
    // Forgets every request (a new application).
    static void Reset();
};

}  // namespace Platform
