// A screen-space canvas: the root of a UI tree, drawn after the world, canvases in ascending
// sorting order. Its scale factor (screen pixels per canvas unit) comes from a CanvasScaler on
// the same object, else 1. A CanvasRaycaster on the same object is its input switch: while it is
// missing or disabled, nothing on the canvas receives touches.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

namespace Platform::UI {

class RectTransform;

class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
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

// Scales a canvas so that its reference resolution fits the screen: the width ratio, the height
// ratio, or a blend between them (0 width, 1 height), blended in log space so that halving one
// and doubling the other cancel out.
class CanvasScaler final : public Component {
public:
    Vec2 referenceResolution() const { return _reference; }
    void SetReferenceResolution(Vec2 resolution) { _reference = resolution; }
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = Clamp01(match); }

    float ScaleFactorFor(float screenWidth, float screenHeight) const;

private:
    Vec2 _reference{1080, 1920};
    float _match = 0.0f;
};

class CanvasRaycaster final : public Component {};

}  // namespace Platform::UI
