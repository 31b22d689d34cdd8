// The layout of a UI element inside its parent's rectangle: anchors (fractions of the parent's
// rectangle, bottom left (0, 0) to top right (1, 1)), a pivot (fraction of its own rectangle), the
// pivot's position relative to the anchors' reference point, and a size added to the anchors'
// span. Scale and rotation are its object's transform's local scale and rotation, so transform
// tweens (scale, rotate) animate UI elements too; the transform's local position is not used.
//
// Units are canvas units: screen pixels divided by the canvas's scale factor. The element under a
// canvas root without a parent rectangle fills the screen at that scale.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Rect.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/VisibleChange.h"
#include "Platform/Runtime/Transform.h"

namespace Platform::UI {

class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return _anchorMin; }
    Vec2 anchorMax() const { return _anchorMax; }
    Vec2 pivot() const { return _pivot; }
    Vec2 anchoredPosition() const { return _anchoredPosition; }
    Vec2 sizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vec2 anchor) { AssignVisible(*this, _anchorMin, anchor); }
    void SetAnchorMax(Vec2 anchor) { AssignVisible(*this, _anchorMax, anchor); }
    void SetAnchors(Vec2 min, Vec2 max) {
        AssignVisible(*this, _anchorMin, min);
        AssignVisible(*this, _anchorMax, max);
    }
    void SetPivot(Vec2 pivot) { AssignVisible(*this, _pivot, pivot); }
    void SetAnchoredPosition(Vec2 position) { AssignVisible(*this, _anchoredPosition, position); }
    void SetSizeDelta(Vec2 size) { AssignVisible(*this, _sizeDelta, size); }
    // Anchors, pivot, position and size in one call: a fixed-size element at an anchor point.
    void Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
    // Anchors spanning the whole parent, no offset.
    void Stretch();

    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    // Local (pivot-relative) units to screen pixels (origin bottom left).
    Affine2 LocalToScreen() const;
    // The pivot's position in screen pixels.
    Vec2 ScreenPosition() const;
    // Whether a screen point lies inside the rectangle.
    bool ContainsScreenPoint(Vec2 screen) const;
    // The nearest ancestor's rectangle transform, or null at a canvas root.
    RectTransform* parentRect() const;

private:
    // The parent's rectangle (local units of the parent) and its local-to-screen map.
    void ParentSpace(Rect& parentRect, Affine2& parentToScreen) const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition;
    Vec2 _sizeDelta{100, 100};
};

}  // namespace Platform::UI
