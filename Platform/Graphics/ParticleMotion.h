// The motion model every particle effect shares: launched at a random speed and angle within a
// spread around a direction, pulled by gravity along y and slowed by drag (a fraction of the
// velocity lost per second).
#pragma once

#include <algorithm>
#include <cmath>

#include "Platform/Core/Math.h"
#include "Platform/Core/Random.h"

namespace Platform {

inline Vec2 RandomLaunchVelocity(Random& random, float directionDegrees, float spreadDegrees, float speedMin,
                                 float speedMax) {
    const float angle = (directionDegrees + random.Range(-0.5f, 0.5f) * spreadDegrees) * kDegToRad;
    const float speed = random.Range(speedMin, speedMax);
    return {std::cos(angle) * speed, std::sin(angle) * speed};
}

// The velocity kept after `seconds` of drag, clamped at standing still.
inline float DragKeep(float drag, float seconds) { return std::max(0.0f, 1.0f - drag * seconds); }

// One step: gravity, then drag, then the move (plus a sideways drift that is not momentum).
inline void StepBallistic(Vec2& position, Vec2& velocity, float gravity, float keep, float seconds,
                          Vec2 drift = {}) {
    velocity.y += gravity * seconds;
    velocity = velocity * keep;
    position += (velocity + drift) * seconds;
}

}  // namespace Platform
