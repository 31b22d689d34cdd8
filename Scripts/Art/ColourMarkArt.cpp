/*
 * Describes each symbol as a signed distance and paints it into a small texture on first use.
 * SymbolFor maps a liquid colour to its symbol, SymbolDistance gives the shape, and SpriteFor
 * fills a light edge and then the ink from that same shape. Finished sprites stay in a static
 * array indexed by symbol, so later calls return the stored one.
 */
#include "Scripts/Art/ColourMarkArt.h"

#include <array>
#include <cmath>
#include <vector>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Text.h"
#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

constexpr int kTexels = 64;
// Symbol units covered by the texture: the symbols reach 0.9, the edge and its softness need room.
constexpr float kHalfExtent = 1.2f;
constexpr float kPi = 3.14159265f;

// Exact distance to a simple polygon (sign from the crossing count).
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
    // Starts from a real corner, so the polygon needs at least one point; the loop then lowers
    // this to the nearest edge.
    float d = (p - v[0]).Length();
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        // Clamping keeps the nearest point on the edge itself, not on the endless line through it.
        const float h = Clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
        d = std::min(d, (w - e * h).Length());
        // Counts edges crossed by a ray going right from p; an odd count means inside. The first
        // test drops horizontal edges, so the division never meets a zero height, and a corner
        // level with p counts as below, so a ray through it is not counted twice.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

const std::vector<Vec2>& StarPoints() {
    static const std::vector<Vec2> points = [] {
        std::vector<Vec2> p;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, alternately outer and inner, starting straight up: the
            // first lands at (0, 0.86) after the shift down.
            const float angle = kPi / 2 + static_cast<float>(i) * kPi / 5;
            const float radius = i % 2 == 0 ? 0.92f : 0.40f;
            p.push_back({radius * std::cos(angle), radius * std::sin(angle) - 0.06f});
        }
        return p;
    }();
    return points;
}

}  // namespace

namespace ColourMarkArt {

ColourMarkSymbol SymbolFor(E_FillColor p_color) {
    const int index = static_cast<int>(p_color);
    DECANT_ASSERT(index >= 1 && index <= kColourMarkSymbolCount, "only the twelve liquid colours have a mark; skip `none`");
    // Colours count from 1 and symbols from 0, so colour 1 gets Circle. The order of the two enums
    // therefore decides which mark a colour has.
    return static_cast<ColourMarkSymbol>(index - 1);
}

float SymbolDistance(ColourMarkSymbol p_symbol, Vec2 p) {
    switch (p_symbol) {
        case ColourMarkSymbol::Circle:
            return Sdf::Circle(p, {0, 0}, 0.6f);
        case ColourMarkSymbol::Square:
            return Sdf::RoundedBox(p, {0, 0}, {0.64f, 0.64f}, 0.05f);
        case ColourMarkSymbol::Triangle:
            // Subtracting from a distance grows the shape and rounds its corners: the top moves
            // from 0.82 to 0.86.
            return PolygonDistance(p, {{0, 0.82f}, {0.86f, -0.66f}, {-0.86f, -0.66f}}) - 0.04f;
        case ColourMarkSymbol::Diamond:
            return PolygonDistance(p, {{0, 0.92f}, {0.62f, 0}, {0, -0.92f}, {-0.62f, 0}});
        case ColourMarkSymbol::Star:
            return PolygonDistance(p, StarPoints()) - 0.03f;
        case ColourMarkSymbol::Cross:
            return std::min(Sdf::RoundedBox(p, {0, 0}, {0.76f, 0.22f}, 0.06f),
                            Sdf::RoundedBox(p, {0, 0}, {0.22f, 0.76f}, 0.06f));
        case ColourMarkSymbol::Ring:
            // The absolute value measures from the circle's line, giving a band from radius 0.41
            // to 0.75.
            return std::fabs(Sdf::Circle(p, {0, 0}, 0.58f)) - 0.17f;
        case ColourMarkSymbol::Bar:
            return Sdf::RoundedBox(p, {0, 0}, {0.8f, 0.2f}, 0.12f);
        case ColourMarkSymbol::Chevron:
            return std::min(Sdf::Capsule(p, {-0.62f, -0.36f}, {0, 0.3f}, 0.19f),
                            Sdf::Capsule(p, {0, 0.3f}, {0.62f, -0.36f}, 0.19f));
        case ColourMarkSymbol::Heart: {
            const float lobes = std::min(Sdf::Circle(p, {-0.36f, 0.24f}, 0.42f), Sdf::Circle(p, {0.36f, 0.24f}, 0.42f));
            const float point = PolygonDistance(p, {{-0.74f, 0.06f}, {0.74f, 0.06f}, {0, -0.84f}});
            return Sdf::SmoothUnion(lobes, point, 0.06f);
        }
        case ColourMarkSymbol::Drop: {
            const float bulb = Sdf::Circle(p, {0, -0.28f}, 0.54f);
            const float tip = PolygonDistance(p, {{0, 0.9f}, {0.46f, -0.06f}, {-0.46f, -0.06f}});
            return Sdf::SmoothUnion(bulb, tip, 0.1f);
        }
        case ColourMarkSymbol::Moon:
            // The maximum with a negated distance cuts the second disc out of the first, leaving
            // the crescent.
            return std::max(Sdf::Circle(p, {0, 0}, 0.74f), -Sdf::Circle(p, {0.4f, 0.24f}, 0.6f));
    }
    return 1.0f;
}

SpritePtr SpriteFor(ColourMarkSymbol p_symbol) {
    static std::array<SpritePtr, kColourMarkSymbolCount> sprites{};
    // A reference into the array, so the assignment at the end also fills the cache.
    SpritePtr& sprite = sprites[static_cast<std::size_t>(p_symbol)];
    if (sprite) return sprite;
    SdfPainter painter(kTexels, kTexels, Rect(-kHalfExtent, -kHalfExtent, 2 * kHalfExtent, 2 * kHalfExtent));
    const Sdf::Shape shape = [p_symbol](Vec2 p) { return SymbolDistance(p_symbol, p); };
    // A faint light edge first, so the ink still reads on the darkest liquids.
    painter.Fill([&shape](Vec2 p) { return shape(p) - 0.09f; }, Sdf::Solid(Color(1, 1, 1, 0.22f)));
    painter.Fill(shape, Sdf::VerticalGradient(Color(0.05f, 0.02f, 0.16f, 0.62f), Color(0.1f, 0.05f, 0.24f, 0.52f), -1, 1));
    // Two symbol units must span kMarkSize: 64 / 2.4 * 2 / 0.105 is about 508 pixels per unit. The
    // whole texture is then 0.126 wide, its margin lying outside the mark's nominal size.
    const float pixelsPerUnit = static_cast<float>(kTexels) / (2 * kHalfExtent) * 2.0f / kMarkSize;
    sprite = Sprite::FromTexture(painter.ToTexture(Format("colourMark{0}", static_cast<int>(p_symbol))), pixelsPerUnit);
    return sprite;
}

}  // namespace ColourMarkArt
