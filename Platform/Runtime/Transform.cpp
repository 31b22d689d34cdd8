/*
 * Does the 2D affine arithmetic and keeps the tree of transforms. World values are not cached: the
 * getters walk up the parent chain on every call, and the world setters convert into the parent's
 * space and end in the local setters. A parent link is stored twice, as _parent in the child and
 * as an entry in the parent's _children, so code that changes one side must change the other.
 */
#include "Platform/Runtime/Transform.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

// The product applies o first and this map second, which is why LocalToWorld writes parent *
// local.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine2 Affine2::Inverse() const {
    const float det = a * d - b * c;
    // A map flattened by a zero scale has no inverse. The zero matrix returned here sends any
    // point to (-tx, -ty) instead of dividing by zero.
    if (std::fabs(det) < 1e-12f) return Affine2{0, 0, 0, 0, -tx, -ty};
    const float inv = 1.0f / det;
    Affine2 r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Uses the entries of r inverted just above, so it must come after them: the inverse
    // translation is the old one run through the inverse matrix and negated.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine2 Affine2::TRS(Vec2 translation, float degrees, Vec2 scale) {
    const float radians = degrees * kDegToRad;
    const float cs = std::cos(radians), sn = std::sin(radians);
    // Scales first, then rotates, then translates. With 90 degrees and scale (2, 1), the local x
    // axis (1, 0) lands on (0, 2).
    return Affine2{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
}

Affine2 Transform::LocalToWorld() const {
    Affine2 local = Affine2::TRS(_localPosition.xy(), _localRotationZ, {_localScale.x, _localScale.y});
    return _parent ? _parent->LocalToWorld() * local : local;
}

void Transform::SetLocalPosition(Vec3 position) { AssignVisible(*this, _localPosition, position); }
void Transform::SetLocalRotationZ(float degrees) { AssignVisible(*this, _localRotationZ, degrees); }
void Transform::SetLocalScale(Vec3 scale) { AssignVisible(*this, _localScale, scale); }

Vec3 Transform::position() const {
    if (!_parent) return _localPosition;
    return _parent->TransformPoint(_localPosition);
}

void Transform::SetPosition(Vec3 position) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

// Angles add up without wrapping: 350 under a parent at 20 reads 370.
float Transform::rotationZ() const { return _parent ? _parent->rotationZ() + _localRotationZ : _localRotationZ; }

void Transform::SetRotationZ(float degrees) { SetLocalRotationZ(_parent ? degrees - _parent->rotationZ() : degrees); }

Vec3 Transform::lossyScale() const {
    if (!_parent) return _localScale;
    const Vec3 p = _parent->lossyScale();
    return {p.x * _localScale.x, p.y * _localScale.y, p.z * _localScale.z};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const Vec2 world = LocalToWorld().Apply(local.xy());
    float z = local.z;
    // z takes no part in the affine map: the local z offsets up the chain are summed, unaffected
    // by scale or rotation. InverseTransformPoint subtracts the same sum.
    for (const Transform* t = this; t; t = t->_parent) z += t->_localPosition.z;
    return {world.x, world.y, z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Vec2 local = WorldToLocal().Apply(world.xy());
    float z = world.z;
    for (const Transform* t = this; t; t = t->_parent) z -= t->_localPosition.z;
    return {local.x, local.y, z};
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A cycle would make the walks up the parent chain endless, so the new parent's ancestors are
    // checked before anything changes.
    for (Transform* t = parent; t; t = t->_parent) {
        DECANT_ASSERT(t != this, "SetParent would make a transform its own ancestor");
        if (t == this) return;
    }
    // These values depend on the old parent chain and must be read before DetachFromParent cuts
    // it.
    const bool wasActive = gameObject().activeInHierarchy();
    const Vec3 worldPosition = position();
    const float worldRotation = rotationZ();
    const Vec3 worldScale = lossyScale();
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotationZ(worldRotation);
        // The local scale is the world scale divided by the new parent's: 2 under a parent of 4
        // becomes 0.5. Where the parent's scale is about zero, the world value is kept undivided.
        const Vec3 parentScale = parent ? parent->lossyScale() : Vec3::One();
        auto divide = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        _localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
    }
    const bool nowActive = gameObject().activeInHierarchy();
    // It moved with its new parent (or went out of sight or into it).
    if (wasActive || nowActive) FrameDemand::Request();
    if (wasActive != nowActive && gameObject().activeSelf()) gameObject().PropagateActivation(nowActive);
}

Transform* Transform::Find(const std::string& childName) const {
    // Looks at direct children only; the first match in sibling order wins.
    for (Transform* child : _children) {
        if (child->gameObject().name() == childName) return child;
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

std::size_t Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto& siblings = _parent->_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (!_parent) return;
    // The list holds at least this transform, so size() - 1 cannot wrap around.
    if (index >= _parent->_children.size()) index = _parent->_children.size() - 1;
    if (index == GetSiblingIndex()) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts after the removal: moving A to 2 in [A, B, C] gives [B, C, A].
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
    MarkVisibleChange(*this);  // siblings draw in this order on a canvas
}

// Passes one past the last index and relies on the clamp in SetSiblingIndex.
void Transform::SetAsLastSibling() { SetSiblingIndex(_parent ? _parent->_children.size() : 0); }

}  // namespace Platform
