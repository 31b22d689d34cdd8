// What a sprite renderer, a mask or a UI image draws: a procedural shape (rectangle, rounded
// rectangle, circle, capsule, convex polygon, filled tube, tube outline, arc) or a texture.
//
// Sizes are in local units (world units for sprites, canvas units for UI images); the pivot is
// the point of the shape, in fractions of its size, that sits at the transform's origin. Filled
// shapes are convex outlines, counter-clockwise; outline shapes (tube outline, arc) are strokes,
// two side lines of equal length. A sprite may carry a two-colour linear gradient that multiplies
// the renderer's colour (bottom to top, or left to right). Sprites are immutable and shared.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Rect.h"
#include "Platform/Graphics/Texture.h"

namespace Platform {

struct ImageSprite;

enum class SpriteShape { Rectangle, RoundedRectangle, Circle, Capsule, ConvexPolygon, Tube, TubeOutline, Arc, Textured };
enum class GradientDirection { None, Vertical, Horizontal };

class Sprite;
using SpritePtr = std::shared_ptr<const Sprite>;

class Sprite {
public:
    static constexpr Vec2 kCenter{0.5f, 0.5f};

    static SpritePtr Rectangle(Vec2 size, Vec2 pivot = kCenter);
    static SpritePtr RoundedRectangle(Vec2 size, float radius, Vec2 pivot = kCenter);
    static SpritePtr Circle(float diameter, Vec2 pivot = kCenter);
    // Rounded at both ends of its longer side.
    static SpritePtr Capsule(Vec2 size, Vec2 pivot = kCenter);
    // Points in local units around the origin (the pivot is not applied); must be convex.
    static SpritePtr Polygon(std::vector<Vec2> points);
    // A flask's inside: straight sides, flat open top, bottom corners rounded by `bottomRadius`
    // (half the width gives a round bottom).
    static SpritePtr Tube(Vec2 size, float bottomRadius, Vec2 pivot = kCenter);
    // The wall of that tube as a stroke of `thickness` centred on its outline; open at the top.
    static SpritePtr TubeOutline(Vec2 size, float bottomRadius, float thickness, Vec2 pivot = kCenter);
    // A stroke along a circle of `radius` from `startDegrees` to `endDegrees` (counter-clockwise).
    static SpritePtr Arc(float radius, float thickness, float startDegrees, float endDegrees);
    // A texture, `pixelsPerUnit` texels to one local unit; `region` in texels (whole texture when empty).
    static SpritePtr FromTexture(TexturePtr texture, float pixelsPerUnit = 100.0f, Vec2 pivot = kCenter,
                                 Rect region = {});

    // A decoded image's sprite record (its rectangle's origin at the image's bottom left). The
    // texture made from an image is shared by every sprite of that image while one lives.
    static SpritePtr FromImageSprite(const ImageSprite& record, bool smooth = true);

    // A copy with a gradient: `from` at the bottom (or left), `to` at the top (or right).
    SpritePtr WithGradient(Color from, Color to, GradientDirection direction = GradientDirection::Vertical) const;

    SpriteShape shape() const { return _shape; }
    Vec2 size() const { return _size; }
    Vec2 pivot() const { return _pivot; }
    Rect bounds() const { return _bounds; }
    const TexturePtr& texture() const { return _texture; }
    bool isStroke() const { return _shape == SpriteShape::TubeOutline || _shape == SpriteShape::Arc; }

    // Filled shapes and textures: the convex outline (textures: the quad, with `fillUv`).
    const std::vector<Vec2>& fill() const { return _fill; }
    const std::vector<Vec2>& fillUv() const { return _fillUv; }
    // Strokes: the two sides, point i of one facing point i of the other.
    const std::vector<Vec2>& strokeLeft() const { return _strokeLeft; }
    const std::vector<Vec2>& strokeRight() const { return _strokeRight; }

    // A number no other sprite of this run carries (copies get their own): keys caches of what was
    // drawn from a sprite without keeping it alive or mistaking a new one at the same address.
    std::uint64_t serial() const { return _serial; }

    GradientDirection gradientDirection() const { return _gradient; }
    // The gradient's colour at a local point (white without a gradient).
    Color GradientAt(Vec2 local) const;

private:
    Sprite() = default;
    static std::shared_ptr<Sprite> Make(SpriteShape shape, Vec2 size, Vec2 pivot);
    void Finish();

    static std::uint64_t NextSerial();

    std::uint64_t _serial = 0;
    SpriteShape _shape = SpriteShape::Rectangle;
    Vec2 _size;
    Vec2 _pivot = kCenter;
    Rect _bounds;
    TexturePtr _texture;
    std::vector<Vec2> _fill;
    std::vector<Vec2> _fillUv;
    std::vector<Vec2> _strokeLeft;
    std::vector<Vec2> _strokeRight;
    GradientDirection _gradient = GradientDirection::None;
    Color _gradientFrom = Color::White();
    Color _gradientTo = Color::White();
};

}  // namespace Platform
