// The real-time loop's pacing: which frames are drawn and when the next frame runs, from what
// each frame asked (FrameDemand) and the time the next routine is due. Times are seconds on the
// loop's clock.
//
// - A frame that asked for a full frame is drawn, and the next one runs one full period later.
// - Ambient requests alone are drawn at the ambient rate, and the loop runs at that rate (no
//   frame in between unless a routine is due or input comes).
// - Otherwise nothing is drawn, and the next frame runs when the next routine is due, after the
//   idle period at the latest: logic on the game clock (waits, timeouts, polls of the network and
//   of background work) keeps running, and each frame's delta stays short enough that the clock
//   is never clipped. Input wakes the loop earlier (the backend's wait returns at once).
// - A window that cannot be seen (hidden, minimised) draws nothing and runs at the idle period.
#pragma once

#include "Platform/Runtime/FrameDemand.h"

namespace Platform {

class FramePacer {
public:
    struct Rates {
        double full = 60.0;
        double ambient = 6.0;  // slow pulses and rising bubbles need no more
        double idle = 10.0;  // logic frames a second while nothing is drawn (deltas stay short)
    };

    FramePacer() = default;
    explicit FramePacer(Rates rates);

    void SetFullRate(double framesPerSecond);
    const Rates& rates() const { return _rates; }

    // Whether the frame that started at `now` is drawn, given what it asked for.
    bool ShouldDraw(double now, FrameNeed need, bool visible) const;
    void Drawn(double now) { _lastDrawn = now; }
    // When the frame after the one that started at `now` runs. `secondsUntilDue` is the time to
    // the next due routine (infinity for none).
    double NextFrameAt(double now, FrameNeed need, bool visible, double secondsUntilDue) const;

private:
    double FullPeriod() const { return 1.0 / _rates.full; }
    double AmbientPeriod() const { return 1.0 / _rates.ambient; }

    Rates _rates;
    double _lastDrawn = -1e300;
};

}  // namespace Platform
