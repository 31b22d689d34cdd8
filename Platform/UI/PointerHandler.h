// Components that react to the pointer on their object. The event system finds the topmost UI
// element under a finger, walks up from it to the first object carrying a pointer handler, and
// delivers down, up and click (up over the same object) to every enabled handler there, plus
// enter and exit as the finger moves on or off it. A mouse without a pressed button enters and
// exits too (hover).
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

namespace Platform::UI {

struct PointerEventData {
    int pointerId = 0;        // the touch's finger id; -1 for a hovering mouse
    Vec2 position;            // screen pixels, origin bottom left
    Vec2 pressPosition;       // where the finger went down
    GameObject* pressed = nullptr;  // the object that got the down
};

class PointerHandler : public Component {
public:
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    // Selection, for selectables: the last one pressed is selected until another object is pressed.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

}  // namespace Platform::UI
