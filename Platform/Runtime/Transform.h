// Placement of a game object: local position, rotation about the view axis (degrees,
// counter-clockwise) and scale, relative to an optional parent. World values are composed on
// demand through the parent chain as a 2D affine map; z is carried along as an offset.
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Component.h"

namespace Platform {

// Maps local points to parent (or world) points: p' = M * p + t.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // column-major: x' = a*x + c*y + tx, y' = b*x + d*y + ty
    float tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 TRS(Vec2 translation, float degrees, Vec2 scale);
};

class Transform final : public Component {
public:
    Transform* parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return _children.size(); }
    Transform* GetChild(std::size_t index) const { return _children.at(index); }
    const std::vector<Transform*>& children() const { return _children; }
    Transform* Find(const std::string& childName) const;
    Transform& root();
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();

    Vec3 localPosition() const { return _localPosition; }
    // The setters (and SetParent, the sibling order) ask for a frame when the value changes
    // (VisibleChange.h).
    void SetLocalPosition(Vec3 position);
    float localRotationZ() const { return _localRotationZ; }
    void SetLocalRotationZ(float degrees);
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 scale);

    Vec3 position() const;
    void SetPosition(Vec3 position);
    float rotationZ() const;
    void SetRotationZ(float degrees);
    Vec3 lossyScale() const;

    Affine2 LocalToWorld() const;
    Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

private:
    friend class GameObject;
    friend class World;
    void DetachFromParent();

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{};
    float _localRotationZ = 0;
    Vec3 _localScale{1, 1, 1};
};

}  // namespace Platform

#include "Platform/Runtime/GameObject.h"

template <class T>
T* Platform::GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (std::size_t i = 0; i < _transform->childCount(); ++i) {
        if (T* found = _transform->GetChild(i)->gameObject().template GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Platform::GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !activeInHierarchy()) return found;
    for (T* own : GetComponents<T>()) found.push_back(own);
    for (std::size_t i = 0; i < _transform->childCount(); ++i) {
        auto more = _transform->GetChild(i)->gameObject().template GetComponentsInChildren<T>(includeInactive);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}
