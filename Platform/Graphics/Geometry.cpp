/*
 * Clips a polygon against a convex one by the Sutherland-Hodgman method: each clip edge in turn
 * cuts what the previous edges left. The result moves between `out` and `scratch`, so these must
 * be two different vectors. Position, uv and colour are interpolated together at each cut.
 */
#include "Platform/Graphics/Geometry.h"

#include <algorithm>

namespace Platform {

namespace {
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t) {
    return {Lerp(a.position, b.position, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t)};
}

float SignedArea(const std::vector<ClipVertex>& polygon) {
    float twice = 0.0f;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        // Shoelace sum, positive for counter-clockwise order. The unit square from the origin
        // gives 0 + 1 + 1 + 0 = 2, halved to 1.
        twice += Cross(polygon[i].position, polygon[(i + 1) % n].position);
    }
    return twice * 0.5f;
}

void ClipAgainstConvex(const std::vector<ClipVertex>& subject, const std::vector<Vec2>& clip,
                       std::vector<ClipVertex>& out, std::vector<ClipVertex>& scratch) {
    out = subject;
    const std::size_t edges = clip.size();
    for (std::size_t e = 0; e < edges && !out.empty(); ++e) {
        const Vec2 a = clip[e];
        const Vec2 edge = clip[(e + 1) % edges] - a;
        // Inside is to the left of each counter-clockwise edge.
        auto side = [&](const ClipVertex& v) { return Cross(edge, v.position - a); };
        const std::size_t n = out.size();
        // Most edges leave a shape whole (or remove it whole): no copy then.
        bool allInside = true;
        bool allOutside = true;
        for (const ClipVertex& v : out) {
            const float s = side(v);
            allInside = allInside && s >= 0.0f;
            allOutside = allOutside && s < 0.0f;
        }
        if (allInside) continue;
        if (allOutside) {
            out.clear();
            break;
        }
        scratch.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const ClipVertex& current = out[i];
            const ClipVertex& next = out[(i + 1) % n];
            const float sc = side(current);
            const float sn = side(next);
            if (sc >= 0.0f) scratch.push_back(current);
            // The signs differ here, so the divisor cannot be zero. With sc = 3 and sn = -1 the
            // cut lies at t = 3 / 4 of the way to `next`.
            if ((sc >= 0.0f) != (sn >= 0.0f)) scratch.push_back(LerpVertex(current, next, sc / (sc - sn)));
        }
        std::swap(out, scratch);
    }
    // One or two leftover points enclose no area.
    if (out.size() < 3) out.clear();
}

}  // namespace Platform
