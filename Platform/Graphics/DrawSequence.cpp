/*
 * Counts up from one static shared by all callers.
 */
#include "Platform/Graphics/DrawSequence.h"

namespace Platform {

std::uint64_t NextDrawSequence() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace Platform
