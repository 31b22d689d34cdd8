// How the setters of what is drawn (transforms, renderers, UI graphics) ask for a frame: a value
// that really changes on a component that can be seen (enabled, on an object active in the
// hierarchy) asks the window for the next frame (FrameDemand). Writing the value a field already
// holds asks for nothing, so code that sets the same values every frame leaves an idle screen
// at rest.
#pragma once

#include <utility>

#include "Platform/Runtime/Component.h"

namespace Platform {

// Asks for a frame when `owner` is seen; a component not yet on an object, disabled, or on an
// inactive object asks for nothing (enabling or activating it asks then).
void MarkVisibleChange(const Component& owner);

// Stores `value` in `field`; true, and a frame asked for, when it differed.
template <class T, class U>
bool AssignVisible(const Component& owner, T& field, U&& value) {
    if (field == value) return false;
    field = std::forward<U>(value);
    MarkVisibleChange(owner);
    return true;
}

}  // namespace Platform
