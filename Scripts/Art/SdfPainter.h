// Paints small pictures in code from signed distance fields: each layer is a shape (negative
// inside, positive outside, in picture units) filled, stroked along its outline or cast as a soft
// shadow, composited over the layers before it. The result is a texture with straight alpha, so
// the sprite that draws it can still fade it with its renderer's colour.
//
// Picture units are whatever the art is drawn in; `area` maps them onto the texture (its left,
// bottom, width and height). Edges are anti-aliased over one texel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Rect.h"
#include "Platform/Graphics/Texture.h"

namespace Sdf {

using Shape = std::function<float(Platform::Vec2)>;
using Paint = std::function<Platform::Color(Platform::Vec2)>;

float Circle(Platform::Vec2 p, Platform::Vec2 centre, float radius);
// A segment from a to b thickened by radius (round ends).
float Capsule(Platform::Vec2 p, Platform::Vec2 a, Platform::Vec2 b, float radius);
// A box of half-size `half` about `centre` with corners rounded by `radius` (within the box).
float RoundedBox(Platform::Vec2 p, Platform::Vec2 centre, Platform::Vec2 half, float radius);
// The union of two shapes blended over a distance k, so that parts meet without a crease.
float SmoothUnion(float a, float b, float k);

// A vertical gradient over the picture's height range [bottom, top].
Paint VerticalGradient(Platform::Color bottomColor, Platform::Color topColor, float bottom, float top);
Paint Solid(Platform::Color color);

}  // namespace Sdf

class SdfPainter {
public:
    SdfPainter(int p_width, int p_height, Platform::Rect p_area);

    // A shadow of the shape moved by `offset`, its edge spread over `blur` picture units.
    void Shadow(const Sdf::Shape& p_shape, Platform::Color p_color, Platform::Vec2 p_offset, float p_blur);
    void Fill(const Sdf::Shape& p_shape, const Sdf::Paint& p_paint);
    // A line of half-width `halfWidth` along the shape's outline; with `inside` set it is drawn
    // only where `inside` is negative (creases within a larger silhouette).
    void Stroke(const Sdf::Shape& p_shape, Platform::Color p_color, float p_halfWidth, const Sdf::Shape& p_inside = {});

    Platform::TexturePtr ToTexture(std::string p_name) const;
    float texelSize() const { return _texel; }

private:
    // Composites `color` at coverage `coverage` over texel i (premultiplied "over").
    void Over(std::size_t p_index, Platform::Color p_color, float p_coverage);
    template <class F>
    void ForEachTexel(F&& p_paint);

    int _width;
    int _height;
    Platform::Rect _area;
    float _texel;
    std::vector<Platform::Color> _premultiplied;
};
