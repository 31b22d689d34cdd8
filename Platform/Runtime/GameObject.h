// A named object in the world with a transform and any number of components.
//
// The world owns every game object: GameObject::Create returns an observer pointer that stays valid
// until the object is destroyed (use Handle<GameObject> where it may die while referenced).
// Deactivating an object disables its components and those of its children in the hierarchy.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform {

class Transform;
class World;

class GameObject : public Object {
public:
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }

    Transform& transform() const { return *_transform; }

    void SetActive(bool active);
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    bool destroyRequested() const { return _destroyRequested; }
    bool persistent() const { return _persistent; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Platform::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // The first live component of type T (or derived from it). Frames ask the same objects for the
    // same types again and again (a rect for its canvas, a canvas for its scaler), so each answer
    // is kept, null included, until a component is added or destroyed: a repeated lookup compares
    // type keys and never walks the type information.
    template <class T>
    T* GetComponent() const {
        const void* type = &kLookupKey<T>;
        for (const Lookup& kept : _lookups) {
            if (kept.type == type) return static_cast<T*>(kept.found);
        }
        T* found = nullptr;
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->_destroyRequested) {
                found = match;
                break;
            }
        }
        if (_lookups.size() >= kMaxLookups) _lookups.erase(_lookups.begin());
        _lookups.push_back({type, const_cast<void*>(static_cast<const void*>(found))});
        return found;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
        }
        return found;
    }

    // Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class World;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject*);

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);
    // The kept GetComponent answers are stale: a component came, or one is going.
    void ForgetLookups() const { _lookups.clear(); }
    // Delivers Awake/OnEnable or OnDisable to this object's components and its children's after a
    // change of active-in-hierarchy state.
    void PropagateActivation(bool nowActive);

    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _destroyRequested = false;
    bool _destroyDelivered = false;  // OnDisable/OnDestroy have run; only the memory remains
    bool _persistent = false;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;

    template <class T>
    static constexpr char kLookupKey = 0;  // its address names T
    static constexpr std::size_t kMaxLookups = 8;
    struct Lookup {
        const void* type;
        void* found;
    };
    mutable std::vector<Lookup> _lookups;
};

// Destruction happens at the end of the current frame; children go with their parent.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Keeps a root object (and its children) across scene loads; a child is first moved to the root.
void DontDestroyOnLoad(GameObject* object);

}  // namespace Platform

#include "Platform/Runtime/Transform.h"

template <class T>
T* Platform::Component::GetComponent() const {
    return gameObject().GetComponent<T>();
}
