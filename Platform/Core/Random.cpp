/*
 * Each draw advances a 64-bit linear congruential state and scrambles the value it had before into
 * 32 bits; the integer and float reductions are built on that one step. Because a draw always
 * moves the same state, the order and number of calls decide what comes later, and a rejected draw
 * counts too.
 */
#include "Platform/Core/Random.h"

namespace Platform {
namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kStream = 1442695040888963407ULL;
}  // namespace

Random& Random::Shared() {
    static Random shared;
    return shared;
}

void Random::InitState(std::int32_t seed) {
    _state = 0;
    _increment = kStream | 1U;
    NextUInt();
    _state += static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    NextUInt();
}

std::uint32_t Random::NextUInt() {
    const std::uint64_t old = _state;
    _state = old * kMultiplier + _increment;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    // With rotation 0 the mask turns a left shift by 32, undefined for a 32-bit value, into a
    // shift by 0, and both halves are the same word.
    return (xorshifted >> rotation) | (xorshifted << ((32U - rotation) & 31U));
}

std::int32_t Random::Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection of the low remainder keeps the reduction unbiased and platform independent.
    const std::uint32_t threshold = (0U - span) % span;
    // For a span of 10 the threshold is 2^32 mod 10 = 6, so draws 0 to 5 are thrown away.
    std::uint32_t draw = NextUInt();
    while (draw < threshold) draw = NextUInt();
    return static_cast<std::int32_t>(static_cast<std::int64_t>(minInclusive) + draw % span);
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both ends reachable.
    return static_cast<float>(NextUInt() >> 8U) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace Platform
