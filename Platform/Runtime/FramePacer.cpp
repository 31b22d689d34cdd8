#include "Platform/Runtime/FramePacer.h"

#include <algorithm>

namespace Platform {
namespace {
// A wake-up a little early (the wait's millisecond rounding) still counts as on time.
constexpr double kEarlyShare = 0.25;
}  // namespace

FramePacer::FramePacer(Rates rates) : _rates(rates) {}

void FramePacer::SetFullRate(double framesPerSecond) { _rates.full = framesPerSecond > 0 ? framesPerSecond : 60.0; }

bool FramePacer::ShouldDraw(double now, FrameNeed need, bool visible) const {
    if (!visible) return false;
    switch (need) {
        case FrameNeed::Full: return true;
        case FrameNeed::Ambient: return now - _lastDrawn >= AmbientPeriod() - kEarlyShare * FullPeriod();
        case FrameNeed::None: return false;
    }
    return false;
}

double FramePacer::NextFrameAt(double now, FrameNeed need, bool visible, double secondsUntilDue) const {
    if (!visible) need = FrameNeed::None;
    const double soonest = now + FullPeriod();
    if (need == FrameNeed::Full) return soonest;
    // Ambient frames are the logic's heartbeat too; with nothing to draw the idle period is.
    double next = need == FrameNeed::Ambient ? _lastDrawn + AmbientPeriod() : now + 1.0 / _rates.idle;
    next = std::min(next, now + std::max(0.0, secondsUntilDue));
    return std::max(next, soonest);
}

}  // namespace Platform
