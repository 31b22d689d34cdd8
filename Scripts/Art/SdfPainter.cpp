/*
 * Turns distance functions into pixels. Each drawing call visits the texel centres, converts the
 * shape's distance there into a coverage from 0 to 1 and blends a colour into a shared
 * premultiplied buffer. Later calls cover earlier ones, so the order of calls is the order of
 * layers. ToTexture finally converts the buffer to straight-alpha bytes.
 */
#include "Scripts/Art/SdfPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace Platform;

namespace Sdf {

float Circle(Vec2 p, Vec2 centre, float radius) {
    const Vec2 d = p - centre;
    return std::sqrt(d.x * d.x + d.y * d.y) - radius;
}

float Capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a, ba = b - a;
    const float lengthSquared = ba.x * ba.x + ba.y * ba.y;
    // Finds the nearest point on the segment as a fraction from a to b, clamped to its ends. When
    // a equals b the zero avoids a division by zero and the shape becomes a circle.
    const float h = lengthSquared > 0 ? Clamp01((pa.x * ba.x + pa.y * ba.y) / lengthSquared) : 0.0f;
    const Vec2 d = pa - ba * h;
    return std::sqrt(d.x * d.x + d.y * d.y) - radius;
}

float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    // Measures against a box shrunk by the radius, which is subtracted again at the end. With
    // half-size 0.2 and radius 0.05, the square corner comes out at about +0.02, so it is rounded
    // off.
    const float qx = std::fabs(p.x - centre.x) - half.x + radius;
    const float qy = std::fabs(p.y - centre.y) - half.y + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SmoothUnion(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    // Where the distances differ by k or more this is the plain minimum; where they are equal the
    // result drops by k / 4, which fills the crease.
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return Lerp(b, a, h) - k * h * (1 - h);
}

Paint VerticalGradient(Color bottomColor, Color topColor, float bottom, float top) {
    // Captures by value, since the returned function outlives these parameters.
    return [=](Vec2 p) { return Lerp(bottomColor, topColor, InverseLerp(bottom, top, p.y)); };
}

Paint Solid(Color color) {
    return [color](Vec2) { return color; };
}

}  // namespace Sdf

// The texel size comes from the width alone, so the area needs the texture's proportions for edges
// to be equally sharp in both directions. Sizes below 1 are raised to 1.
SdfPainter::SdfPainter(int p_width, int p_height, Rect p_area)
    : _width(std::max(p_width, 1)),
      _height(std::max(p_height, 1)),
      _area(p_area),
      _texel(p_area.width / static_cast<float>(std::max(p_width, 1))),
      _premultiplied(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color::Clear()) {}

template <class F>
void SdfPainter::ForEachTexel(F&& p_paint) {
    for (int y = 0; y < _height; ++y) {
        // Row 0 of the texture is its top.
        const float py = _area.y + _area.height * (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(_height));
        for (int x = 0; x < _width; ++x) {
            const float px = _area.x + _area.width * (static_cast<float>(x) + 0.5f) / static_cast<float>(_width);
            p_paint(static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x),
                    Vec2{px, py});
        }
    }
}

void SdfPainter::Over(std::size_t p_index, Color p_color, float p_coverage) {
    // The incoming colour has straight alpha and is multiplied here. White at half coverage over
    // an empty texel stores 0.5 in all four channels; a second such layer brings them to 0.75.
    const float a = Clamp01(p_color.a * p_coverage);
    if (a <= 0) return;
    Color& dst = _premultiplied[p_index];
    dst = {p_color.r * a + dst.r * (1 - a), p_color.g * a + dst.g * (1 - a), p_color.b * a + dst.b * (1 - a),
           a + dst.a * (1 - a)};
}

void SdfPainter::Shadow(const Sdf::Shape& p_shape, Color p_color, Vec2 p_offset, float p_blur) {
    const float blur = std::max(p_blur, _texel);
    ForEachTexel([&](std::size_t i, Vec2 p) {
        // Sampling at p minus the offset moves the shape by plus the offset.
        const float d = p_shape(p - p_offset);
        // Falls from 1 at one blur inside the edge to 0 at one blur outside, then is smoothed:
        // with blur 0.08 and d = 0.04, t is 0.25 and the coverage about 0.16.
        const float t = Clamp01(0.5f - d / (2 * blur));
        Over(i, p_color, t * t * (3 - 2 * t));
    });
}

void SdfPainter::Fill(const Sdf::Shape& p_shape, const Sdf::Paint& p_paint) {
    ForEachTexel([&](std::size_t i, Vec2 p) {
        // A texel centred on the edge gets half coverage; half a texel further in it is full.
        const float coverage = Clamp01(0.5f - p_shape(p) / _texel);
        if (coverage > 0) Over(i, p_paint(p), coverage);
    });
}

void SdfPainter::Stroke(const Sdf::Shape& p_shape, Color p_color, float p_halfWidth, const Sdf::Shape& p_inside) {
    ForEachTexel([&](std::size_t i, Vec2 p) {
        float coverage = Clamp01(0.5f - (std::fabs(p_shape(p)) - p_halfWidth) / _texel);
        // An empty p_inside tests false and leaves the line unclipped.
        if (coverage > 0 && p_inside) coverage *= Clamp01(0.5f - p_inside(p) / _texel);
        if (coverage > 0) Over(i, p_color, coverage);
    });
}

TexturePtr SdfPainter::ToTexture(std::string p_name) const {
    std::vector<std::uint8_t> rgba(_premultiplied.size() * 4);
    for (std::size_t i = 0; i < _premultiplied.size(); ++i) {
        const Color c = _premultiplied[i];
        // Undoes the premultiplication; nearly transparent texels become black instead of being
        // divided by almost zero.
        const float inverse = c.a > 1e-6f ? 1.0f / c.a : 0.0f;
        const auto byte = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
        rgba[i * 4 + 0] = byte(c.r * inverse);
        rgba[i * 4 + 1] = byte(c.g * inverse);
        rgba[i * 4 + 2] = byte(c.b * inverse);
        rgba[i * 4 + 3] = byte(c.a);
    }
    return Texture::FromPixels(std::move(p_name), _width, _height, std::move(rgba), true);
}
