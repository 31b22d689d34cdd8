#include "Platform/Runtime/Time.h"

namespace Platform {

void Time::BeginFrame(double unscaledDelta) {
    ++_frameCount;
    _unscaledDeltaTime = unscaledDelta;
    _unscaledTime += unscaledDelta;
    _deltaTime = unscaledDelta * _timeScale;
    _time += _deltaTime;
}

void Time::BeginFixedStep() {
    _inFixedStep = true;
    _fixedTime += _fixedDeltaTime;
}

void Time::Reset() {
    _time = _deltaTime = _unscaledTime = _unscaledDeltaTime = _fixedTime = 0;
    _timeScale = 1;
    _frameCount = 0;
    _inFixedStep = _inEndOfFrame = false;
}

}  // namespace Platform
