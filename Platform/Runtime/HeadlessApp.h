// An application on a virtual clock with no window: tests and headless runs advance it frame by
// frame. Like every Application it owns a fresh runtime context: when it ends, every object,
// routine and tween is destroyed and the clock, screen and input are gone with it.
#pragma once

#include <memory>

#include "Platform/Runtime/Application.h"

namespace Platform {

class HeadlessApp : public Application {
public:
    explicit HeadlessApp(double framesPerSecond = 60.0);
    ~HeadlessApp() override;

    void AdvanceFrames(int frames);
    // As many whole frames as the seconds take at this frame rate (rounded up).
    void AdvanceSeconds(double seconds);
    // Advances frames until the predicate holds or the limit passes; true when it held.
    template <class Predicate>
    bool AdvanceUntil(Predicate&& predicate, double maxSeconds) {
        const int limit = FramesFor(maxSeconds);
        for (int i = 0; i < limit; ++i) {
            if (predicate()) return true;
            AdvanceFrames(1);
        }
        return predicate();
    }

    double framesPerSecond() const { return _framesPerSecond; }
    double frameDelta() const { return 1.0 / _framesPerSecond; }

private:
    int FramesFor(double seconds) const;
    double _framesPerSecond;
};

}  // namespace Platform
