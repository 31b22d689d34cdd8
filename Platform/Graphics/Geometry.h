// Plane geometry for drawing: convex polygon clipping with interpolated vertex attributes (the
// exact clip of a sprite against a mask). Polygons are point lists without a repeated first point;
// the plain predicates (area, convexity, containment) are Platform/Core/Polygon.h.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Core/Polygon.h"

namespace Platform {

// A vertex carried through clipping: position plus the attributes interpolated along cut edges.
struct ClipVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t);

float SignedArea(const std::vector<ClipVertex>& polygon);

// Clips `subject` (any simple polygon, convex ones stay exact) against the convex polygon `clip`,
// which must be counter-clockwise. Writes the result into `out` (empty when nothing is left).
// `scratch` is reused between calls to avoid allocation.
void ClipAgainstConvex(const std::vector<ClipVertex>& subject, const std::vector<Vec2>& clip,
                       std::vector<ClipVertex>& out, std::vector<ClipVertex>& scratch);

}  // namespace Platform
