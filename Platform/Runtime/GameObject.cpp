/*
 * Builds game objects and drives the Awake, OnEnable and OnDisable callbacks of their components.
 * A new component enters through Attach, which calls it at once if the object is active in the
 * hierarchy; otherwise a later activation reaches it through PropagateActivation. Both paths
 * record what a component has been told in its _awoken and _enableDelivered flags, so meeting it
 * twice does not repeat a callback. Destruction is only requested here; World carries it out.
 */
#include "Platform/Runtime/GameObject.h"

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/World.h"

namespace Platform {

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject* raw = World::Get().Adopt(std::move(object));
    auto transform = std::make_unique<Transform>();
    // Set before Attach, whose activeInHierarchy() walk starts at _transform and would report
    // active for a null one.
    raw->_transform = transform.get();
    raw->Attach(std::move(transform));
    if (parent) raw->_transform->SetParent(parent, false);
    FrameDemand::Request();
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    DECANT_ASSERT(!_destroyRequested, "AddComponent on a destroyed object: check the object is alive first");
    Component* raw = component.get();
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    // Must come before Awake: a kept null answer for this type would hide the new component from
    // lookups made in the callback.
    ForgetLookups();
    if (activeInHierarchy()) {
        raw->_awoken = true;
        World::SafeCall(*raw, "Awake", [raw] { raw->Awake(); });
        // Awake may have disabled the component, requested its destruction or already led to
        // OnEnable, so the flags are read again.
        if (raw->_enabled && !raw->_destroyRequested && !raw->_enableDelivered) {
            raw->_enableDelivered = true;
            World::SafeCall(*raw, "OnEnable", [raw] { raw->OnEnable(); });
        }
    }
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->parent()) {
        if (!t->gameObject()._activeSelf) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    const bool was = activeInHierarchy();
    _activeSelf = active;
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false: only the own flag changes, and no callback
    // runs.
    if (was != now) {
        FrameDemand::Request();
        PropagateActivation(now);
    }
}

void GameObject::PropagateActivation(bool nowActive) {
    const Handle<GameObject> self(this);
    // Callbacks may add components or end this object, so the loop goes by index, rereads the size
    // and checks the handle before each pass.
    for (std::size_t i = 0; i < _components.size() && self; ++i) {
        Component* component = _components[i].get();
        if (component->_destroyRequested) continue;
        if (nowActive) {
            if (!component->_awoken) {
                component->_awoken = true;
                World::SafeCall(*component, "Awake", [component] { component->Awake(); });
            }
            // Awake may have deactivated the object again, so the hierarchy is asked once more.
            if (component->_enabled && !component->_enableDelivered && activeInHierarchy()) {
                component->_enableDelivered = true;
                World::SafeCall(*component, "OnEnable", [component] { component->OnEnable(); });
            }
        } else if (component->_enableDelivered) {
            component->_enableDelivered = false;
            // Routines stop first, so OnDisable runs with none of the component's own left.
            Routines::StopOwnedBy(component);
            World::SafeCall(*component, "OnDisable", [component] { component->OnDisable(); });
        }
    }
    if (!self) return;
    // A child that is itself inactive does not change state with its parent.
    const auto children = _transform->children();
    for (Transform* child : children) {
        if (child->gameObject()._activeSelf) child->gameObject().PropagateActivation(nowActive);
    }
}

void Destroy(GameObject* object) { World::Get().RequestDestroy(object); }
void Destroy(Component* component) {
    // transform() dereferences _transform unchecked, so an object cannot lose its transform alone.
    if (component && dynamic_cast<Transform*>(component)) {
        DECANT_ASSERT(false, "Destroy(Transform): destroy the game object instead");
        return;
    }
    World::Get().RequestDestroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform().parent()) object->transform().SetParent(nullptr, true);
    object->_persistent = true;
}

}  // namespace Platform
