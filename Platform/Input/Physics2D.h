// Point queries over the colliders that exist: which enabled collider of an active object lies
// under a world point. Only colliders registered through Collider2D take part.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Input/Collider2D.h"

namespace Platform {

class Physics2D {
public:
    // The collider under the point: of several, the one with the lowest z, then the newest.
    static Collider2D* OverlapPoint(Vec2 worldPoint);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint);
};

}  // namespace Platform
