/*
 * Keeps a list of the living canvases and works out each one's scale. Constructor and destructor
 * add and remove the canvas, so the list holds inactive and nested ones too, and CanvasRenderer
 * filters it.
 */
#include "Platform/UI/Canvas.h"

#include <algorithm>

#include "Platform/Graphics/DrawSequence.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/UI/CanvasRaycaster.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

namespace {
std::vector<Canvas*>& Canvases() {
    // The tag struct sets this list apart from other context values of the same type.
    return ContextValue<struct CanvasLiveCanvases, std::vector<Canvas*>>();
}
}  // namespace

// The sequence number orders canvases that share a sorting order.
Canvas::Canvas() : _sequence(NextDrawSequence()) { Canvases().push_back(this); }

Canvas::~Canvas() { std::erase(Canvases(), this); }

const std::vector<Canvas*>& Canvas::All() { return Canvases(); }

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    // Computed from the current screen size on each call, so a resize needs no notification.
    return scaler->ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

RectTransform* Canvas::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Canvas::Create(std::string name, float match, int sortingOrder) {
    GameObject* object = GameObject::Create(std::move(name));
    object->AddComponent<RectTransform>()->Stretch();
    Canvas* canvas = object->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    object->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(match);
    object->AddComponent<CanvasRaycaster>();
    return canvas;
}

}  // namespace Platform::UI
