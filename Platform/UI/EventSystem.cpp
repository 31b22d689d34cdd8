/*
 * Turns touches and the mouse position into pointer events on UI objects. Each frame, ProcessFrame
 * hit-tests a pointer with Raycast, climbs from the graphic found to the nearest object with an
 * active handler, and sends that object enter, exit, down, up and click. What a finger pressed and
 * hovers is remembered between frames in a map keyed by finger id; the selected object is shared
 * by all pointers. Objects are held through handles, since they may be destroyed between frames.
 */
#include "Platform/UI/EventSystem.h"

#include <map>

#include "Platform/Input/Input.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasRaycaster.h"
#include "Platform/UI/CanvasRenderer.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/PointerHandler.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

namespace {

struct PointerState {
    Handle<GameObject> pressed;
    Handle<GameObject> hovered;
    Vec2 pressPosition;
};

std::map<int, PointerState>& Pointers() {
    return ContextValue<struct EventSystemPointers, std::map<int, PointerState>>();
}

Handle<GameObject>& Selected() {
    return ContextValue<struct EventSystemSelected, Handle<GameObject>>();
}

// Returns a fresh list, so a handler that adds or removes components during its call does not
// disturb the loop over it.
std::vector<PointerHandler*> HandlersOn(GameObject* object) {
    std::vector<PointerHandler*> handlers;
    if (!object) return handlers;
    for (PointerHandler* handler : object->GetComponents<PointerHandler>()) {
        if (handler->isActiveAndEnabled()) handlers.push_back(handler);
    }
    return handlers;
}

template <class Call>
void Send(GameObject* object, PointerEventData& data, Call call) {
    const Handle<GameObject> alive(object);
    for (PointerHandler* handler : HandlersOn(object)) {
        // An earlier handler may have destroyed the object, in which case the rest are not called.
        if (!alive) return;
        const Handle<Component> handlerAlive(handler);
        if (handlerAlive) call(*handler, data);
    }
}

// A label inside a button resolves to the button. If no ancestor handles pointers the result is
// null; elements behind the graphic are not tried, so a plain raycast target blocks them.
GameObject* HandlerFor(Graphic* graphic) {
    if (!graphic) return nullptr;
    for (Transform* t = &graphic->transform(); t; t = t->parent()) {
        if (!HandlersOn(&t->gameObject()).empty()) return &t->gameObject();
    }
    return nullptr;
}

void Select(GameObject* object) {
    GameObject* previous = Selected().get();
    if (previous == object) return;
    // Stored before the callbacks run, so currentSelected already gives the new object inside
    // OnDeselect, and selecting it again from there returns early.
    Selected() = Handle<GameObject>(object);
    if (previous) {
        for (PointerHandler* handler : HandlersOn(previous)) handler->OnDeselect();
    }
    if (object) {
        for (PointerHandler* handler : HandlersOn(object)) handler->OnSelect();
    }
}

// Sends exit before enter, and nothing while the pointer stays on the same object. A hovered
// object that has since been destroyed reads as null and gets no exit.
void MoveHover(PointerState& state, GameObject* now, PointerEventData& data) {
    GameObject* before = state.hovered.get();
    if (before == now) return;
    if (before) Send(before, data, [](PointerHandler& h, PointerEventData& d) { h.OnPointerExit(d); });
    state.hovered = Handle<GameObject>(now);
    if (now) Send(now, data, [](PointerHandler& h, PointerEventData& d) { h.OnPointerEnter(d); });
}

}  // namespace

Graphic* EventSystem::Raycast(Vec2 screenPoint) {
    const std::vector<Canvas*> canvases = CanvasRenderer::RootCanvases();
    // Roots come in drawing order, so going backwards tests the topmost canvas first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        const CanvasRaycaster* raycaster = canvas.gameObject().GetComponent<CanvasRaycaster>();
        if (!raycaster || !raycaster->enabled()) continue;
        Graphic* top = nullptr;
        CanvasRenderer::ForEachGraphic(canvas, [&](Graphic& graphic) {
            if (!graphic.raycastTarget()) return;
            const RectTransform* rect = graphic.rectTransform();
            if (!rect || !rect->ContainsScreenPoint(screenPoint)) return;
            if (!AlphaGroup::EffectOn(graphic.gameObject()).blocksRaycasts) return;
            // Later graphics draw over earlier ones, so the last match wins and the walk cannot
            // stop at the first.
            top = &graphic;
        });
        if (top) return top;
    }
    return nullptr;
}

GameObject* EventSystem::HandlerAt(Vec2 screenPoint) { return HandlerFor(Raycast(screenPoint)); }

GameObject* EventSystem::currentSelected() { return Selected().get(); }

void EventSystem::SetSelected(GameObject* object) { Select(object); }

void EventSystem::ProcessFrame() {
    auto& pointers = Pointers();
    bool anyFinger = false;
    for (const Touch& touch : Input::touches()) {
        anyFinger = true;
        // Creates an empty state for an unknown finger. If its Began was never seen, pressed is
        // null and its release sends neither up nor click.
        PointerState& state = pointers[touch.fingerId];
        PointerEventData data;
        data.pointerId = touch.fingerId;
        data.position = touch.position;
        switch (touch.phase) {
            case TouchPhase::Began: {
                GameObject* target = HandlerAt(touch.position);
                state.pressed = Handle<GameObject>(target);
                state.pressPosition = touch.position;
                data.pressPosition = touch.position;
                data.pressed = target;
                MoveHover(state, target, data);
                // Pressing where nothing handles pointers passes null and so clears the selection.
                Select(target);
                if (target) Send(target, data, [](PointerHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                data.pressPosition = state.pressPosition;
                data.pressed = state.pressed.get();
                MoveHover(state, HandlerAt(touch.position), data);
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                data.pressPosition = state.pressPosition;
                GameObject* pressed = state.pressed.get();
                data.pressed = pressed;
                // Tested before OnPointerUp runs, so a handler that hides or moves something
                // cannot change whether this release counts as a click.
                GameObject* under = HandlerAt(touch.position);
                if (pressed) Send(pressed, data, [](PointerHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
                // Sliding off before release, or a cancelled touch, gives an up without a click.
                if (pressed && under == pressed && touch.phase == TouchPhase::Ended) {
                    Send(pressed, data, [](PointerHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
                }
                MoveHover(state, nullptr, data);  // a lifted finger is nowhere
                // Comes last because state refers to this map entry.
                pointers.erase(touch.fingerId);
                break;
            }
        }
    }
    // A mouse with no button down hovers.
    PointerState& hover = pointers[-1];
    PointerEventData data;
    data.pointerId = -1;
    data.position = Input::mousePosition();
    // With a finger in the list or no mouse present the target is null, which ends any hover. A
    // finger that lifted this frame still counts, so hovering resumes on a later frame.
    MoveHover(hover, (!anyFinger && Input::mousePresent()) ? HandlerAt(Input::mousePosition()) : nullptr, data);
}

}  // namespace Platform::UI
