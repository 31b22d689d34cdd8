// The number of a started routine; 0 is none.
#pragma once

#include <cstdint>

namespace Platform {
using RoutineId = std::uint64_t;
}
