/*
 * Passes a component's change on as a frame request, unless it is unseen.
 */
#include "Platform/Runtime/VisibleChange.h"

#include "Platform/Runtime/FrameDemand.h"

namespace Platform {

void MarkVisibleChange(const Component& owner) {
    if (owner.isActiveAndEnabled()) FrameDemand::Request();
}

}  // namespace Platform
