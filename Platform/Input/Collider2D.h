// 2D colliders that make objects hit-testable at a world point: a box, a circle or a convex
// polygon, each offset from and placed by its object's transform (rotation and scale included).
// A collider counts only while it is enabled and its object active, so switching it off makes an
// object untappable. Physics2D.h answers which collider lies under a point.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

namespace Platform {

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    Vec2 offset() const { return _offset; }
    void SetOffset(Vec2 offset) { _offset = offset; }

    // Whether the world point lies inside (edges included).
    bool OverlapPoint(Vec2 worldPoint) const;

    static const std::vector<Collider2D*>& All();

protected:
    // The test in the collider's own space (after the offset is removed).
    virtual bool ContainsLocal(Vec2 local) const = 0;

private:
    Vec2 _offset;
};

class BoxCollider2D final : public Collider2D {
public:
    Vec2 size() const { return _size; }
    void SetSize(Vec2 size) { _size = size; }

protected:
    bool ContainsLocal(Vec2 local) const override;

private:
    Vec2 _size{1, 1};
};

class CircleCollider2D final : public Collider2D {
public:
    float radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

protected:
    bool ContainsLocal(Vec2 local) const override;

private:
    float _radius = 0.5f;
};

class PolygonCollider2D final : public Collider2D {
public:
    const std::vector<Vec2>& points() const { return _points; }
    // A convex polygon in local units.
    void SetPoints(std::vector<Vec2> points);

protected:
    bool ContainsLocal(Vec2 local) const override;

private:
    std::vector<Vec2> _points;
};

}  // namespace Platform
