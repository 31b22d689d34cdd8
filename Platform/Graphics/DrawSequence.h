// The creation sequence shared by everything that takes part in the draw order (renderers, sorting
// groups, canvases): the last tie-breaker of a sort, so that of two equal keys the older draws first.
#pragma once

#include <cstdint>

namespace Platform {

// Strictly increasing over the process, from 1; main thread only.
std::uint64_t NextDrawSequence();

}  // namespace Platform
