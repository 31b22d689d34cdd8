/*
 * Hit-tests world points against shapes. OverlapPoint brings the point into the object's space and
 * takes the offset off, then the shape's own ContainsLocal decides. Constructors and destructors
 * keep the list behind All() up to date, whether or not a collider is enabled.
 */
#include "Platform/Input/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Polygon.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

namespace {
std::vector<Collider2D*>& Colliders() {
    return ContextValue<struct Collider2DLiveColliders, std::vector<Collider2D*>>();
}
}  // namespace

Collider2D::Collider2D() { Colliders().push_back(this); }

// The list holds raw pointers, so an entry left behind would dangle.
Collider2D::~Collider2D() { std::erase(Colliders(), this); }

const std::vector<Collider2D*>& Collider2D::All() { return Colliders(); }

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    const Vec2 local = transform().WorldToLocal().Apply(worldPoint);
    return ContainsLocal(local - _offset);
}

bool BoxCollider2D::ContainsLocal(Vec2 local) const {
    // The size is the full extent: the default 1 by 1 box reaches 0.5 to each side.
    return std::fabs(local.x) <= _size.x * 0.5f && std::fabs(local.y) <= _size.y * 0.5f;
}

bool CircleCollider2D::ContainsLocal(Vec2 local) const { return local.Length() <= _radius; }

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    DECANT_ASSERT(points.size() >= 3 && IsConvex(points), "PolygonCollider2D::SetPoints: give a convex polygon");
    _points = std::move(points);
}

bool PolygonCollider2D::ContainsLocal(Vec2 local) const { return ConvexContains(_points, local); }

}  // namespace Platform
