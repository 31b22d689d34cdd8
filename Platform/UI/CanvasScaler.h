// Scales a canvas so that its reference resolution fits the screen: the width ratio, the height
// ratio, or a blend between them (0 width, 1 height), blended in log space so that halving one
// and doubling the other cancel out. Read by the Canvas on the same object.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

namespace Platform::UI {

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

}  // namespace Platform::UI
