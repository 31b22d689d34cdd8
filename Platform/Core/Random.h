// The game's seeded pseudo-random generator (PCG32, XSH-RR variant).
//
// The same seed gives the same sequence on every compiler and OS: the generator and its range
// reductions are written here, no standard distribution is involved. One shared instance serves
// level colouring, template choice above the shipped levels and the pour sound's pitch.
#pragma once

#include <cstdint>

namespace Platform {

class Random {
public:
    explicit Random(std::int32_t seed = 0) { InitState(seed); }

    static Random& Shared();

    void InitState(std::int32_t seed);
    std::uint32_t NextUInt();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    float Value();

private:
    std::uint64_t _state = 0;
    std::uint64_t _increment = 0;
};

}  // namespace Platform
