// A screen-space canvas: the root of a UI tree, drawn after the world, canvases in ascending
// sorting order. Its scale factor (screen pixels per canvas unit) comes from a CanvasScaler on the
// same object, else 1. A CanvasRaycaster on the same object is its input switch: while it is
// missing or disabled, nothing on the canvas receives touches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform::UI {

class RectTransform;

class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { AssignVisible(*this, _sortingOrder, order); }
    float scaleFactor() const;
    RectTransform* rectTransform() const;
    std::uint64_t creationSequence() const { return _sequence; }

    static const std::vector<Canvas*>& All();

    // A canvas object ready to use: rectangle, canvas, scaler (1080 x 1920 reference, match
    // `match`) and an enabled raycaster.
    static Canvas* Create(std::string name, float match = 0.0f, int sortingOrder = 0);

private:
    int _sortingOrder = 0;
    std::uint64_t _sequence;
};

}  // namespace Platform::UI
