// The game clock. Everything time-stepped (routines, tweens, timers, fixed steps) reads it; the
// application advances it once per frame (from the wall clock in a window, from a virtual clock
// headless). Inside a fixed step, deltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace Platform {

class Time {
public:
    static float time() { return static_cast<float>(S()._time); }
    static double timeAsDouble() { return S()._time; }
    static float deltaTime() { return S()._inFixedStep ? S()._fixedDeltaTime : static_cast<float>(S()._deltaTime); }
    static float fixedDeltaTime() { return S()._fixedDeltaTime; }
    static float fixedTime() { return static_cast<float>(S()._fixedTime); }
    static float unscaledTime() { return static_cast<float>(S()._unscaledTime); }
    static double unscaledTimeAsDouble() { return S()._unscaledTime; }
    static float unscaledDeltaTime() { return static_cast<float>(S()._unscaledDeltaTime); }
    static std::uint64_t frameCount() { return S()._frameCount; }
    static float timeScale() { return S()._timeScale; }
    static void SetTimeScale(float scale) { S()._timeScale = scale < 0 ? 0 : scale; }
    static bool inFixedStep() { return S()._inFixedStep; }
    static bool inEndOfFrame() { return S()._inEndOfFrame; }

    // Application side.
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep() { S()._inFixedStep = false; }
    static void SetEndOfFrame(bool inside) { S()._inEndOfFrame = inside; }

private:
    struct State {
        double _time = 0;
        double _deltaTime = 0;
        double _unscaledTime = 0;
        double _unscaledDeltaTime = 0;
        double _fixedTime = 0;
        float _fixedDeltaTime = 0.02f;
        float _timeScale = 1;
        std::uint64_t _frameCount = 0;
        bool _inFixedStep = false;
        bool _inEndOfFrame = false;
    };
    static State& S();
};

}  // namespace Platform
