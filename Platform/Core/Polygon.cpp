/*
 * Answers orientation, convexity and containment questions from the signs of 2D cross products.
 * Indexes wrap with % n, so the last point joins the first.
 */
#include "Platform/Core/Polygon.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

float SignedArea(const std::vector<Vec2>& polygon) {
    float twice = 0.0f;
    // Each edge adds twice its triangle with the origin; a counter-clockwise unit square sums to 2
    // and yields 1.
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) twice += Cross(polygon[i], polygon[(i + 1) % n]);
    return twice * 0.5f;
}

bool IsConvex(const std::vector<Vec2>& polygon) {
    const std::size_t n = polygon.size();
    if (n < 3) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % n], c = polygon[(i + 2) % n];
        const float turn = Cross(b - a, c - b);
        // Straight corners and repeated points have no turn and do not affect the result.
        if (std::fabs(turn) < 1e-9f) continue;
        const int s = turn > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    // Still 0 when all points lie on one line, which is not convex.
    return sign != 0;
}

void MakeCounterClockwise(std::vector<Vec2>& polygon) {
    if (SignedArea(polygon) < 0.0f) std::reverse(polygon.begin(), polygon.end());
}

bool ConvexContains(const std::vector<Vec2>& polygon, Vec2 point) {
    const std::size_t n = polygon.size();
    if (n < 3) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float side = Cross(polygon[(i + 1) % n] - polygon[i], point - polygon[i]);
        // A point on an edge's line is on neither side; the other edges decide.
        if (std::fabs(side) < 1e-9f) continue;
        const int s = side > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

}  // namespace Platform
