/*
 * Advances the clock state kept in the current runtime context: BeginFrame stores the frame's
 * deltas and then adds them to the running times.
 */
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

Time::State& Time::S() { return RuntimeContext::Current().Get<State>(); }

void Time::BeginFrame(double unscaledDelta) {
    ++S()._frameCount;
    S()._unscaledDeltaTime = unscaledDelta;
    S()._unscaledTime += unscaledDelta;
    // At scale 0.5, a 0.016 s frame adds 0.008 to _time but 0.016 to _unscaledTime.
    S()._deltaTime = unscaledDelta * S()._timeScale;
    S()._time += S()._deltaTime;
}

void Time::BeginFixedStep() {
    S()._inFixedStep = true;
    S()._fixedTime += S()._fixedDeltaTime;
}

}  // namespace Platform
