/*
 * Builds shapes as lists of points in local units, placed so that the pivot lands on the origin. A
 * factory takes a blank sprite from Make, fills either _fill or the two stroke sides, and calls
 * Finish once the points are in place, because winding and bounds are worked out from them. Round
 * parts come from AppendArc, and a stroke is a centre line that StrokeSides widens. After that a
 * sprite is handed out as const, so WithGradient works on a copy with its own serial.
 */
#include "Platform/Graphics/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "Platform/Core/Assert.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/ImageSprite.h"

namespace Platform {

namespace {

constexpr int kSegmentsPerQuarter = 10;

// Appends an arc of `radius` about `centre` from `fromDegrees` to `toDegrees`, both ends included.
void AppendArc(std::vector<Vec2>& out, Vec2 centre, float radius, float fromDegrees, float toDegrees, int segments) {
    // Counting to `segments` inclusive gives segments + 1 points, so two arcs that meet both add
    // the shared point, which callers then drop.
    for (int i = 0; i <= segments; ++i) {
        const float angle = Lerp(fromDegrees, toDegrees, static_cast<float>(i) / static_cast<float>(segments)) * kDegToRad;
        out.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
}

int SegmentsFor(float degrees) {
    // Scales the segment count with the sweep: 90 degrees gives 10 and 45 gives 5. The floor of 2
    // keeps a bend in tiny arcs, and fabs lets a sweep run backwards.
    return std::max(2, static_cast<int>(std::ceil(std::fabs(degrees) / 90.0f * kSegmentsPerQuarter)));
}

// Removes consecutive repeats (and, for a closed outline, a last point equal to the first).
std::vector<Vec2> WithoutRepeats(const std::vector<Vec2>& points, bool closed) {
    std::vector<Vec2> unique;
    for (Vec2 p : points) {
        // Compares with the last point kept, not the last one read, so a run of tiny steps cannot
        // slip through. A repeat would leave a zero-length edge, which has no normal.
        if (unique.empty() || (p - unique.back()).Length() > 1e-6f) unique.push_back(p);
    }
    if (closed && unique.size() > 1 && (unique.front() - unique.back()).Length() <= 1e-6f) unique.pop_back();
    return unique;
}

// The outline of a tube of size (w, h) with its lower-left corner at the origin: closed and
// counter-clockwise from the top right, or, as a stroke's centre line, open from the top left
// down and round to the top right.
std::vector<Vec2> TubeOutlinePoints(Vec2 size, float radius, bool openCentreLine) {
    // The corners may use at most half the width and the full height: a 2 x 3 tube asked for
    // radius 5 gets 1, and its two arcs then meet at (1, 0) as a round bottom. Sizes must not be
    // negative, since std::clamp needs ordered bounds.
    radius = std::clamp(radius, 0.0f, std::min(size.x * 0.5f, size.y));
    std::vector<Vec2> points;
    // The closed outline starts at the top right and lets the closing edge form the flat top. The
    // open line adds that corner at the end instead, so no stroke crosses the mouth.
    if (!openCentreLine) points.push_back({size.x, size.y});
    points.push_back({0.0f, size.y});
    if (radius > 0.0f) {
        AppendArc(points, {radius, radius}, radius, 180.0f, 270.0f, kSegmentsPerQuarter);
        AppendArc(points, {size.x - radius, radius}, radius, 270.0f, 360.0f, kSegmentsPerQuarter);
    } else {
        points.push_back({0.0f, 0.0f});
        points.push_back({size.x, 0.0f});
    }
    if (openCentreLine) points.push_back({size.x, size.y});
    return WithoutRepeats(points, !openCentreLine);
}

// Offsets an open polyline to both sides by half the thickness (mitred joints).
void StrokeSides(const std::vector<Vec2>& line, float thickness, std::vector<Vec2>& left, std::vector<Vec2>& right) {
    // Needs at least two points, because the first and last normals each read a neighbour. Both
    // sides get one point per line point, which keeps them paired by index.
    const std::size_t n = line.size();
    left.clear();
    right.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 normal;
        auto edgeNormal = [&](std::size_t a, std::size_t b) {
            const Vec2 d = line[b] - line[a];
            const float length = d.Length();
            // This normal points left of the direction of travel, so on a counter-clockwise arc,
            // or a tube's line down and round, the left side is the inner one.
            return length > 0 ? Vec2{-d.y / length, d.x / length} : Vec2{0, 0};
        };
        if (i == 0) {
            normal = edgeNormal(0, 1);
        } else if (i == n - 1) {
            normal = edgeNormal(n - 2, n - 1);
        } else {
            const Vec2 a = edgeNormal(i - 1, i);
            const Vec2 b = edgeNormal(i, i + 1);
            const float dot = a.x * b.x + a.y * b.y;
            // Dividing the sum by 1 + dot lengthens the normal so that both adjoining edges keep
            // the full half thickness: at a right angle dot is 0 and the length is 1.41. The 0.25
            // floor stops spikes at sharp turns, holding the length to about 2.83, and avoids
            // dividing by zero when the line doubles back.
            normal = (a + b) / std::max(0.25f, 1.0f + dot);
        }
        left.push_back(line[i] + normal * (thickness * 0.5f));
        right.push_back(line[i] - normal * (thickness * 0.5f));
    }
}

Rect BoundsOf(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto* list : {&a, &b}) {
        for (Vec2 p : *list) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // With no points the starting extremes are still inverted, so an empty rectangle is returned
    // instead of a huge negative one.
    if (x0 > x1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Translate(std::vector<Vec2>& points, Vec2 offset) {
    for (Vec2& p : points) p += offset;
}

}  // namespace

std::uint64_t Sprite::NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough because only uniqueness matters, not the order seen between threads.
    // Counting from 1 leaves 0 for a sprite that has no serial yet.
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<Sprite> Sprite::Make(SpriteShape shape, Vec2 size, Vec2 pivot) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->_serial = NextSerial();
    sprite->_shape = shape;
    sprite->_size = size;
    sprite->_pivot = pivot;
    return sprite;
}

void Sprite::Finish() {
    // Only _fill is passed on here, so an outline with UVs must already be counter-clockwise to
    // keep each UV at its corner.
    if (!_fill.empty()) MakeCounterClockwise(_fill);
    // A filled shape has an empty right side, which adds nothing. A stroke has no fill and is
    // measured over both sides, so its bounds include the thickness.
    _bounds = BoundsOf(_fill.empty() ? _strokeLeft : _fill, _strokeRight);
}

SpritePtr Sprite::Rectangle(Vec2 size, Vec2 pivot) {
    auto sprite = Make(SpriteShape::Rectangle, size, pivot);
    // The lower-left corner relative to the pivot: size (4, 2) with pivot (0.5, 0) starts at (-2,
    // 0), so the shape stands on the origin.
    const Vec2 o{-pivot.x * size.x, -pivot.y * size.y};
    sprite->_fill = {o, {o.x + size.x, o.y}, {o.x + size.x, o.y + size.y}, {o.x, o.y + size.y}};
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::RoundedRectangle(Vec2 size, float radius, Vec2 pivot) {
    auto sprite = Make(SpriteShape::RoundedRectangle, size, pivot);
    radius = std::clamp(radius, 0.0f, std::min(size.x, size.y) * 0.5f);
    std::vector<Vec2>& p = sprite->_fill;
    // Without rounding the result is a plain four-point rectangle, and its shape() says Rectangle
    // too.
    if (radius <= 0.0f) return Rectangle(size, pivot);
    AppendArc(p, {size.x - radius, radius}, radius, 270.0f, 360.0f, kSegmentsPerQuarter);
    AppendArc(p, {size.x - radius, size.y - radius}, radius, 0.0f, 90.0f, kSegmentsPerQuarter);
    AppendArc(p, {radius, size.y - radius}, radius, 90.0f, 180.0f, kSegmentsPerQuarter);
    AppendArc(p, {radius, radius}, radius, 180.0f, 270.0f, kSegmentsPerQuarter);
    // At the largest radius neighbouring arcs touch: size (4, 2) with radius 1 ends one arc and
    // starts the next at (4, 1).
    p = WithoutRepeats(p, true);
    Translate(p, {-pivot.x * size.x, -pivot.y * size.y});
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::Circle(float diameter, Vec2 pivot) {
    auto sprite = Make(SpriteShape::Circle, {diameter, diameter}, pivot);
    const float r = diameter * 0.5f;
    AppendArc(sprite->_fill, {r, r}, r, 0.0f, 360.0f, 4 * kSegmentsPerQuarter + 8);
    // The 48 segments give 49 points, and the one at 360 degrees lies on the one at 0, so it goes.
    sprite->_fill.pop_back();
    Translate(sprite->_fill, {-pivot.x * diameter, -pivot.y * diameter});
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::Capsule(Vec2 size, Vec2 pivot) {
    auto sprite = Make(SpriteShape::Capsule, size, pivot);
    std::vector<Vec2>& p = sprite->_fill;
    const int segments = 2 * kSegmentsPerQuarter;
    // The caps sit on the shorter sides with half that side as radius. Equal sides take this
    // branch and give a circle, whose half arcs share end points that are dropped below.
    if (size.x >= size.y) {
        const float r = size.y * 0.5f;
        AppendArc(p, {size.x - r, r}, r, -90.0f, 90.0f, segments);
        AppendArc(p, {r, r}, r, 90.0f, 270.0f, segments);
    } else {
        const float r = size.x * 0.5f;
        AppendArc(p, {r, size.y - r}, r, 0.0f, 180.0f, segments);
        AppendArc(p, {r, r}, r, 180.0f, 360.0f, segments);
    }
    p = WithoutRepeats(p, true);
    Translate(p, {-pivot.x * size.x, -pivot.y * size.y});
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::Polygon(std::vector<Vec2> points) {
    DECANT_ASSERT(points.size() >= 3 && IsConvex(points),
                  "Sprite::Polygon: give at least three points of a convex polygon");
    auto sprite = Make(SpriteShape::ConvexPolygon, {}, {0, 0});
    sprite->_fill = std::move(points);
    sprite->Finish();
    // The size is known only after Finish has measured the points. They stay where the caller put
    // them, whatever the recorded pivot.
    sprite->_size = sprite->_bounds.size();
    return sprite;
}

SpritePtr Sprite::Tube(Vec2 size, float bottomRadius, Vec2 pivot) {
    auto sprite = Make(SpriteShape::Tube, size, pivot);
    sprite->_fill = TubeOutlinePoints(size, bottomRadius, false);
    Translate(sprite->_fill, {-pivot.x * size.x, -pivot.y * size.y});
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::TubeOutline(Vec2 size, float bottomRadius, float thickness, Vec2 pivot) {
    auto sprite = Make(SpriteShape::TubeOutline, size, pivot);
    std::vector<Vec2> centre = TubeOutlinePoints(size, bottomRadius, true);
    Translate(centre, {-pivot.x * size.x, -pivot.y * size.y});
    // The stroke reaches half the thickness beyond size(): a square-cornered 2 x 3 tube with
    // thickness 0.2 has bounds 2.2 wide and 3.1 high, since the open top is cut level.
    StrokeSides(centre, thickness, sprite->_strokeLeft, sprite->_strokeRight);
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::Arc(float radius, float thickness, float startDegrees, float endDegrees) {
    // The size is that of the whole circle even for a short sweep, while bounds() covers just the
    // stroke.
    auto sprite = Make(SpriteShape::Arc, {2 * radius, 2 * radius}, kCenter);
    std::vector<Vec2> centre;
    AppendArc(centre, {0, 0}, radius, startDegrees, endDegrees, SegmentsFor(endDegrees - startDegrees));
    StrokeSides(centre, thickness, sprite->_strokeLeft, sprite->_strokeRight);
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit, Vec2 pivot, Rect region) {
    DECANT_ASSERT(texture, "Sprite::FromTexture: give a texture");
    DECANT_ASSERT(pixelsPerUnit > 0, "Sprite::FromTexture: pixelsPerUnit must be positive");
    if (region.width <= 0 || region.height <= 0) {
        region = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    }
    const Vec2 size{region.width / pixelsPerUnit, region.height / pixelsPerUnit};
    auto sprite = Make(SpriteShape::Textured, size, pivot);
    const Vec2 o{-pivot.x * size.x, -pivot.y * size.y};
    sprite->_fill = {o, {o.x + size.x, o.y}, {o.x + size.x, o.y + size.y}, {o.x, o.y + size.y}};
    const auto tw = static_cast<float>(texture->width());
    const auto th = static_cast<float>(texture->height());
    const float u0 = region.x / tw, u1 = (region.x + region.width) / tw;
    const float v0 = region.y / th, v1 = (region.y + region.height) / th;  // v grows downwards in the image
    // UVs follow the corner order of _fill, bottom edge first, and the bottom takes the larger v.
    // In a 256 x 256 texture, region (64, 0, 64, 64) gives u from 0.25 to 0.5 and v 0.25 at the
    // bottom, 0 at the top.
    sprite->_fillUv = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    sprite->_texture = std::move(texture);
    sprite->Finish();
    return sprite;
}

SpritePtr Sprite::FromImageSprite(const ImageSprite& record, bool smooth) {
    if (!record.texture || !record.texture->Valid()) return nullptr;
    // Weak pointers on both sides let the cache share a texture without keeping it or its image
    // alive.
    static std::map<const RgbaImage*, std::pair<std::weak_ptr<const RgbaImage>, std::weak_ptr<const Texture>>> textures;
    // Dead images must go first: the key is a bare address, which a new image may reuse.
    std::erase_if(textures, [](const auto& entry) { return entry.second.first.expired(); });
    auto& slot = textures[record.texture.get()];
    TexturePtr texture = slot.second.lock();
    // A new slot holds two empty pointers and so lands here as well. `smooth` matters only at this
    // point, as later sprites take the texture as it was made.
    if (!texture || slot.first.lock() != record.texture) {
        texture = Texture::FromImage("image", *record.texture, smooth);
        slot = {record.texture, texture};
    }
    if (!texture) return nullptr;
    const float height = static_cast<float>(record.texture->height);
    // Turns the bottom-left origin into the top-left one FromTexture expects: in an image 100
    // high, rectY 10 with height 30 becomes y 60.
    const Rect region{record.rectX, height - record.rectY - record.rectHeight, record.rectWidth, record.rectHeight};
    return FromTexture(std::move(texture), record.pixelsPerUnit, {record.pivotX, record.pivotY}, region);
}

SpritePtr Sprite::WithGradient(Color from, Color to, GradientDirection direction) const {
    std::shared_ptr<Sprite> copy(new Sprite(*this));
    // The copy draws differently, so caches keyed by serial must not confuse it with its source.
    copy->_serial = NextSerial();
    copy->_gradient = direction;
    copy->_gradientFrom = from;
    copy->_gradientTo = to;
    return copy;
}

Color Sprite::GradientAt(Vec2 local) const {
    switch (_gradient) {
        case GradientDirection::None: return Color::White();
        case GradientDirection::Vertical:
            // Measured over the bounds, not the size, so a stroke's thickness counts: with y from
            // -1 to 1, a point at 0.5 is three quarters of the way to _gradientTo.
            return Lerp(_gradientFrom, _gradientTo, InverseLerp(_bounds.yMin(), _bounds.yMax(), local.y));
        case GradientDirection::Horizontal:
            return Lerp(_gradientFrom, _gradientTo, InverseLerp(_bounds.xMin(), _bounds.xMax(), local.x));
    }
    return Color::White();
}

}  // namespace Platform
