/*
 * Answers both point queries with one pass over the collider list, testing the active state before
 * the geometry; the full list of hits keeps that order and is not sorted by z.
 */
#include "Platform/Input/Physics2D.h"

#include "Platform/Runtime/Transform.h"

namespace Platform {

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint) {
    std::vector<Collider2D*> hits;
    for (Collider2D* collider : Collider2D::All()) {
        if (collider->isActiveAndEnabled() && collider->OverlapPoint(worldPoint)) hits.push_back(collider);
    }
    return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint) {
    Collider2D* best = nullptr;
    float bestZ = 0.0f;
    for (Collider2D* collider : Collider2D::All()) {  // creation order: a later one wins a tie
        if (!collider->isActiveAndEnabled() || !collider->OverlapPoint(worldPoint)) continue;
        const float z = collider->transform().position().z;
        // bestZ means nothing until a collider is held, hence the null check first. Hits with z 2,
        // 1, 1 leave the last one.
        if (!best || z <= bestZ) {
            best = collider;
            bestZ = z;
        }
    }
    return best;
}

}  // namespace Platform
