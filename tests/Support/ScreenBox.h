// Where a UI element stands on the screen, in pixels, for layout tests that check what stays
// clear of what.
#pragma once

#include <algorithm>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Rect.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/RectTransform.h"

namespace TestSupport {

// A rectangle in screen pixels; edges that only touch do not overlap.
struct ScreenBox {
    float xMin, yMin, xMax, yMax;
    bool Overlaps(const ScreenBox& o) const { return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax; }
};

// The screen box of an element's rect transform, whatever its rotation or mirroring.
inline ScreenBox ScreenBoxOf(const Platform::Component& p_element) {
    const Platform::UI::RectTransform* rect = p_element.GetComponent<Platform::UI::RectTransform>();
    const Platform::Affine2 toScreen = rect->LocalToScreen();
    const Platform::Rect r = rect->rect();
    const Platform::Vec2 a = toScreen.Apply(r.min()), b = toScreen.Apply(r.max());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace TestSupport
