/*
 * Resolves anchors, pivot, offset and size into a rectangle and a screen transform. Nothing is
 * cached: each query climbs through the ancestors that have a RectTransform up to the screen, so a
 * change to any of them shows in the next call. Rectangles are relative to the element's own
 * pivot, which is the origin that its scale and rotation act around.
 */
#include "Platform/UI/RectTransform.h"

#include "Platform/Graphics/Screen.h"
#include "Platform/UI/Canvas.h"

namespace Platform::UI {

void RectTransform::Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    // Equal anchors span nothing, so the size delta is the whole size.
    SetAnchors(anchor, anchor);
    SetPivot(pivot);
    SetAnchoredPosition(position);
    SetSizeDelta(size);
}

void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetAnchoredPosition({0, 0});
    SetSizeDelta({0, 0});
}

// Ancestors without a RectTransform are skipped, and their scale and rotation with them.
RectTransform* RectTransform::parentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* rect = t->gameObject().GetComponent<RectTransform>()) return rect;
    }
    return nullptr;
}

void RectTransform::ParentSpace(Rect& parentRect, Affine2& parentToScreen) const {
    if (RectTransform* parent = this->parentRect()) {
        parentRect = parent->rect();
        parentToScreen = parent->LocalToScreen();
        return;
    }
    // A root: the screen, in canvas units of the canvas on this object (or one pixel per unit).
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    const Canvas* canvas = gameObject().GetComponent<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // The origin is the screen's centre. A 1920 x 1080 screen at scale 2 gives {-480, -270, 960,
    // 540}.
    parentRect = {-width * 0.5f / scale, -height * 0.5f / scale, width / scale, height / scale};
    parentToScreen = Affine2::TRS({width * 0.5f, height * 0.5f}, 0.0f, {scale, scale});
}

Rect RectTransform::rect() const {
    Rect parent;
    Affine2 unused;
    ParentSpace(parent, unused);
    const Vec2 span{parent.width * (_anchorMax.x - _anchorMin.x), parent.height * (_anchorMax.y - _anchorMin.y)};
    // With a parent 400 wide, anchors at 0.25 and 0.75 span 200; a size delta of -20 leaves 180,
    // and a centred pivot puts the left edge at -90.
    const Vec2 size = span + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Affine2 RectTransform::LocalToScreen() const {
    Rect parent;
    Affine2 parentToScreen;
    ParentSpace(parent, parentToScreen);
    const Vec2 anchorLow{parent.x + parent.width * _anchorMin.x, parent.y + parent.height * _anchorMin.y};
    const Vec2 anchorHigh{parent.x + parent.width * _anchorMax.x, parent.y + parent.height * _anchorMax.y};
    // The reference point lies between the anchors at the pivot's fraction: anchors at -100 and
    // 100 with pivot 0.5 give 0.
    const Vec2 reference = anchorLow + Vec2{(anchorHigh.x - anchorLow.x) * _pivot.x, (anchorHigh.y - anchorLow.y) * _pivot.y};
    const Vec3 scale = transform().localScale();
    const Affine2 local = Affine2::TRS(reference + _anchoredPosition, transform().localRotationZ(), {scale.x, scale.y});
    // The element's own transform applies first, then the parent's.
    return parentToScreen * local;
}

Vec2 RectTransform::ScreenPosition() const { return LocalToScreen().Apply({0, 0}); }

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    const Affine2 toScreen = LocalToScreen();
    const float det = toScreen.a * toScreen.d - toScreen.b * toScreen.c;
    if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
    // Testing in local units lets one upright rectangle check serve rotated and scaled elements
    // too; points on the edges count as inside.
    const Vec2 local = toScreen.Inverse().Apply(screen);
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace Platform::UI
