// A canvas's input switch: while a Canvas's object has an enabled CanvasRaycaster, touches reach
// the canvas's elements; without one, or with it disabled, nothing on the canvas is hit.
#pragma once

#include "Platform/Runtime/Component.h"

namespace Platform::UI {

class CanvasRaycaster final : public Component {};

}  // namespace Platform::UI
