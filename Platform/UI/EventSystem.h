// Delivers the frame's touches to the UI: the topmost touch target under each finger (a graphic
// marked as a raycast target, on a canvas whose raycaster is enabled, not under a group that lets
// touches through) receives pointer down when the finger lands, enter and exit as it moves on and
// off, pointer up when it lifts, and click when it lifts over the object it went down on. Pressing
// an object selects the selectable on it (and deselects the previous one). Runs in the input step
// of the frame, before component updates.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Runtime/GameObject.h"

namespace Platform::UI {

class Graphic;

class EventSystem {
public:
    static void ProcessFrame();
    // The topmost touch target at a screen point, or null.
    static Graphic* Raycast(Vec2 screenPoint);
    // The object that would receive pointer events for a touch at this point, or null.
    static GameObject* HandlerAt(Vec2 screenPoint);
    // Whether a touch at this point lands on the UI (game code ignores such touches for the world).
    static bool IsPointerOverUI(Vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }
    static GameObject* currentSelected();
    static void SetSelected(GameObject* object);
};

}  // namespace Platform::UI
