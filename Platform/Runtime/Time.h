// The game clock. Everything time-stepped (routines, tweens, timers, fixed steps) reads it; the
// application advances it once per frame (from the wall clock in a window, from a virtual clock
// headless). Inside a fixed step, deltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace Platform {

class Time {
public:
    static float time() { return static_cast<float>(_time); }
    static double timeAsDouble() { return _time; }
    static float deltaTime() { return _inFixedStep ? _fixedDeltaTime : static_cast<float>(_deltaTime); }
    static float fixedDeltaTime() { return _fixedDeltaTime; }
    static float fixedTime() { return static_cast<float>(_fixedTime); }
    static float unscaledTime() { return static_cast<float>(_unscaledTime); }
    static double unscaledTimeAsDouble() { return _unscaledTime; }
    static float unscaledDeltaTime() { return static_cast<float>(_unscaledDeltaTime); }
    static std::uint64_t frameCount() { return _frameCount; }
    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    static bool inFixedStep() { return _inFixedStep; }
    static bool inEndOfFrame() { return _inEndOfFrame; }

    // Application side.
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep() { _inFixedStep = false; }
    static void SetEndOfFrame(bool inside) { _inEndOfFrame = inside; }
    static void Reset();

private:
    static inline double _time = 0;
    static inline double _deltaTime = 0;
    static inline double _unscaledTime = 0;
    static inline double _unscaledDeltaTime = 0;
    static inline double _fixedTime = 0;
    static inline float _fixedDeltaTime = 0.02f;
    static inline float _timeScale = 1;
    static inline std::uint64_t _frameCount = 0;
    static inline bool _inFixedStep = false;
    static inline bool _inEndOfFrame = false;
};

}  // namespace Platform
