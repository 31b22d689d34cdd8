// A UI image filling its rectangle: a solid rectangle, a rounded rectangle (corner radius in
// canvas units, corners stay round whatever the rectangle's shape), or a sprite stretched over the
// rectangle (a procedural shape, outlines included, or a texture), optionally keeping the sprite's
// aspect. An optional vertical gradient multiplies the colour (bottom to top).
#pragma once

#include <vector>

#include "Platform/Graphics/Sprite.h"
#include "Platform/UI/Graphic.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform::UI {

class Image : public Graphic {
public:
    const SpritePtr& sprite() const { return _sprite; }
    // Null draws a solid (or rounded) rectangle.
    void SetSprite(SpritePtr sprite) { AssignVisible(*this, _sprite, std::move(sprite)); }
    float cornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { AssignVisible(*this, _cornerRadius, radius); }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { AssignVisible(*this, _preserveAspect, preserve); }
    void SetVerticalGradient(Color bottom, Color top) {
        AssignVisible(*this, _gradient, true);
        AssignVisible(*this, _bottom, bottom);
        AssignVisible(*this, _top, top);
    }
    void ClearGradient() { AssignVisible(*this, _gradient, false); }

    void DrawUI(UIDrawContext& context) override;

private:
    SpritePtr _sprite;
    float _cornerRadius = 0.0f;
    bool _preserveAspect = false;
    bool _gradient = false;
    Color _bottom = Color::White();
    Color _top = Color::White();
    // The rounded outline, kept while the rectangle and radius stay the same.
    Vec2 _cachedSize{-1, -1};
    float _cachedRadius = -1.0f;
    SpritePtr _rounded;
    std::vector<Vec2> _points, _right;
    std::vector<Color> _colors, _rightColors;
};

}  // namespace Platform::UI
