// Predicates over plane polygons given as point lists without a repeated first point: the signed
// area, convexity, orientation and containment. Drawing (clipping against masks) and hit testing
// (polygon colliders) both build on these, so they sit below either.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"

namespace Platform {

// Signed area: positive for counter-clockwise points (y up).
float SignedArea(const std::vector<Vec2>& polygon);
bool IsConvex(const std::vector<Vec2>& polygon);
void MakeCounterClockwise(std::vector<Vec2>& polygon);

// Inside or on the edge of a convex polygon of either orientation.
bool ConvexContains(const std::vector<Vec2>& polygon, Vec2 point);

}  // namespace Platform
