/*
 * Draws one rectangle's worth of picture by choosing between a rounded outline, a plain quad and a
 * sprite, in that order of tests. Every path builds points in the rectangle's local units, colours
 * them from the shared base colour and optional gradient, and hands them to the context with the
 * same local-to-screen transform. The point and colour vectors are members refilled on each draw
 * to keep their capacity; just the rounded outline carries over as data.
 */
#include "Platform/UI/Image.h"

#include <algorithm>

#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

void Image::DrawUI(UIDrawContext& context) {
    const RectTransform* rectTransform = this->rectTransform();
    if (!rectTransform) return;
    const Color base = DrawColor(context);
    if (base.a <= 0.0f) return;
    const Rect r = rectTransform->rect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const Affine2 toScreen = rectTransform->LocalToScreen();
    // Takes a height in local units: in a rectangle from -50 to 50, y = 0 gives 0.5, halfway
    // between the bottom and top colours.
    auto colorAt = [&](float y) {
        if (!_gradient) return base;
        const Color g = Lerp(_bottom, _top, InverseLerp(r.yMin(), r.yMax(), y));
        return Color{base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a};
    };

    const Sprite* sprite = _sprite.get();
    if (!sprite && _cornerRadius > 0.0f) {
        // Empty rectangles have already returned, so the initial cached size of -1 can't match and
        // the first draw builds the outline.
        if (_cachedSize != r.size() || _cachedRadius != _cornerRadius) {
            _rounded = Sprite::RoundedRectangle(r.size(), _cornerRadius, {0, 0});
            _cachedSize = r.size();
            _cachedRadius = _cornerRadius;
        }
        // Works on a copy because the loop shifts points in place; shifting the cached outline
        // would move it further on each draw.
        _points = _rounded->fill();
        _colors.clear();
        for (Vec2& p : _points) {
            p += r.min();
            _colors.push_back(colorAt(p.y));
        }
        context.FillConvex(toScreen, _points, _colors);
        return;
    }
    if (!sprite) {
        _points = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
        // Colours follow the corner order above: two bottom corners, then two top ones.
        _colors = {colorAt(r.yMin()), colorAt(r.yMin()), colorAt(r.yMax()), colorAt(r.yMax())};
        context.FillConvex(toScreen, _points, _colors, false);
        return;
    }

    // The sprite's bounds mapped onto the rectangle (centred and uniformly scaled to keep aspect).
    const Rect bounds = sprite->bounds();
    // Both sizes are divisors just below.
    if (bounds.width <= 0.0f || bounds.height <= 0.0f) return;
    Vec2 scale{r.width / bounds.width, r.height / bounds.height};
    Vec2 origin = r.min();
    if (_preserveAspect) {
        // The smaller scale fits both ways. A 2 x 2 sprite in a 200 x 100 rectangle has scales 100
        // and 50, so it draws at 100 x 100 and the origin moves 50 to the right.
        const float s = std::min(scale.x, scale.y);
        origin += Vec2{(r.width - bounds.width * s) * 0.5f, (r.height - bounds.height * s) * 0.5f};
        scale = {s, s};
    }
    auto map = [&](Vec2 p) { return origin + Vec2{(p.x - bounds.x) * scale.x, (p.y - bounds.y) * scale.y}; };
    // The sprite's own gradient is sampled at the unmapped point, the image's at the mapped one,
    // since each is defined in its own space.
    auto spriteColor = [&](Vec2 p, Vec2 mapped) {
        const Color c = colorAt(mapped.y);
        const Color g = sprite->GradientAt(p);
        return Color{c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
    };

    if (sprite->shape() == SpriteShape::Textured) {
        const TextureId texture = sprite->texture()->Bind(context.backend());
        if (texture == 0) return;
        Vec2 corners[4];
        Vec2 uvs[4];
        for (int i = 0; i < 4; ++i) {
            // A textured sprite must supply four fill points and four matching UVs, in the corner
            // order TexturedQuad expects.
            corners[i] = map(sprite->fill()[static_cast<std::size_t>(i)]);
            uvs[i] = sprite->fillUv()[static_cast<std::size_t>(i)];
        }
        // The quad takes a single colour, so the gradient is sampled once, at the rectangle's
        // middle height.
        context.TexturedQuad(texture, toScreen, corners, uvs, colorAt(r.center().y));
        return;
    }
    if (!sprite->isStroke()) {
        _points.clear();
        _colors.clear();
        for (Vec2 p : sprite->fill()) {
            _points.push_back(map(p));
            _colors.push_back(spriteColor(p, _points.back()));
        }
        context.FillConvex(toScreen, _points, _colors);
        return;
    }
    _points.clear();
    _right.clear();
    _colors.clear();
    _rightColors.clear();
    // Left and right points stay paired by index, each side with its own colours.
    for (std::size_t i = 0; i < sprite->strokeLeft().size(); ++i) {
        _points.push_back(map(sprite->strokeLeft()[i]));
        _right.push_back(map(sprite->strokeRight()[i]));
        _colors.push_back(spriteColor(sprite->strokeLeft()[i], _points.back()));
        _rightColors.push_back(spriteColor(sprite->strokeRight()[i], _right.back()));
    }
    context.Stroke(toScreen, _points, _right, _colors, _rightColors);
}

}  // namespace Platform::UI
