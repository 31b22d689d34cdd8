// Plane geometry for drawing and hit testing: convex polygon clipping with interpolated vertex
// attributes (the exact clip of a sprite against a mask), areas, orientation and containment.
// Polygons are point lists without a repeated first point.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"

namespace Platform {

// A vertex carried through clipping: position plus the attributes interpolated along cut edges.
struct ClipVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t);

// Signed area: positive for counter-clockwise points (y up).
float SignedArea(const std::vector<Vec2>& polygon);
float SignedArea(const std::vector<ClipVertex>& polygon);
bool IsConvex(const std::vector<Vec2>& polygon);
void MakeCounterClockwise(std::vector<Vec2>& polygon);

// Clips `subject` (any simple polygon, convex ones stay exact) against the convex polygon `clip`,
// which must be counter-clockwise. Writes the result into `out` (empty when nothing is left).
// `scratch` is reused between calls to avoid allocation.
void ClipAgainstConvex(const std::vector<ClipVertex>& subject, const std::vector<Vec2>& clip,
                       std::vector<ClipVertex>& out, std::vector<ClipVertex>& scratch);

// Inside or on the edge of a convex polygon of either orientation.
bool ConvexContains(const std::vector<Vec2>& polygon, Vec2 point);

}  // namespace Platform
