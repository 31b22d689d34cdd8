#include "Platform/Input/Collider2D.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Platform/Graphics/Geometry.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

namespace {
std::vector<Collider2D*>& Colliders() {
    static std::vector<Collider2D*> colliders;
    return colliders;
}
}  // namespace

Collider2D::Collider2D() { Colliders().push_back(this); }

Collider2D::~Collider2D() { std::erase(Colliders(), this); }

const std::vector<Collider2D*>& Collider2D::All() { return Colliders(); }

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    const Vec2 local = transform().WorldToLocal().Apply(worldPoint);
    return ContainsLocal(local - _offset);
}

bool BoxCollider2D::ContainsLocal(Vec2 local) const {
    return std::fabs(local.x) <= _size.x * 0.5f && std::fabs(local.y) <= _size.y * 0.5f;
}

bool CircleCollider2D::ContainsLocal(Vec2 local) const { return local.Length() <= _radius; }

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    assert(points.size() >= 3 && IsConvex(points) && "PolygonCollider2D::SetPoints: give a convex polygon");
    _points = std::move(points);
}

bool PolygonCollider2D::ContainsLocal(Vec2 local) const { return ConvexContains(_points, local); }

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint) {
    std::vector<Collider2D*> hits;
    for (Collider2D* collider : Colliders()) {
        if (collider->isActiveAndEnabled() && collider->OverlapPoint(worldPoint)) hits.push_back(collider);
    }
    return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint) {
    Collider2D* best = nullptr;
    float bestZ = 0.0f;
    for (Collider2D* collider : Colliders()) {  // creation order: a later one wins a tie
        if (!collider->isActiveAndEnabled() || !collider->OverlapPoint(worldPoint)) continue;
        const float z = collider->transform().position().z;
        if (!best || z <= bestZ) {
            best = collider;
            bestZ = z;
        }
    }
    return best;
}

}  // namespace Platform
