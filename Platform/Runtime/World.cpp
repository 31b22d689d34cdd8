#include "Platform/Runtime/World.h"

#include <algorithm>
#include <exception>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Tween.h"

namespace Platform {

World& World::Get() {
    static World world;
    return world;
}

void World::SafeCall(Component& component, const char* hook, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Exception(error, std::string(component.name()) + "." + hook);
    } catch (...) {
        Log::Exception(std::string(component.name()) + "." + hook + ": unknown exception");
    }
}

GameObject* World::Adopt(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    _objects.push_back(std::move(object));
    return raw;
}

void World::RequestDestroy(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    object->_destroyRequested = true;
    _pendingObjects.emplace_back(object);
}

void World::RequestDestroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    component->_destroyRequested = true;
    _pendingComponents.emplace_back(component);
}

namespace {

template <class Hook>
void ForEachLiveComponent(std::vector<std::unique_ptr<GameObject>>& objects, Hook&& hook) {
    // Objects and components created during the pass wait for the next one.
    const std::size_t objectCount = objects.size();
    for (std::size_t i = 0; i < objectCount && i < objects.size(); ++i) {
        GameObject* object = objects[i].get();
        if (object->destroyRequested() || !object->activeInHierarchy()) continue;
        const Handle<GameObject> alive(object);
        const std::size_t componentCount = object->components().size();
        for (std::size_t c = 0; c < componentCount && alive && c < object->components().size(); ++c) {
            Component* component = object->components()[c].get();
            if (component->isActiveAndEnabled()) hook(*component);
        }
    }
}

}  // namespace

void World::FixedUpdate() {
    ForEachLiveComponent(_objects, [](Component& component) {
        if (component._started) SafeCall(component, "FixedUpdate", [&] { component.FixedUpdate(); });
    });
}

void World::Update() {
    ForEachLiveComponent(_objects, [](Component& component) {
        if (!component._started) {
            component._started = true;
            SafeCall(component, "Start", [&] { component.Start(); });
        }
    });
    ForEachLiveComponent(_objects, [](Component& component) {
        if (component._started && component.isActiveAndEnabled()) {
            SafeCall(component, "Update", [&] { component.Update(); });
        }
    });
}

void World::LateUpdate() {
    ForEachLiveComponent(_objects, [](Component& component) {
        if (component._started) SafeCall(component, "LateUpdate", [&] { component.LateUpdate(); });
    });
}

void World::DestroyComponentNow(Component* component) {
    if (component->_enableDelivered) {
        component->_enableDelivered = false;
        Routines::StopOwnedBy(component);
        SafeCall(*component, "OnDisable", [&] { component->OnDisable(); });
    }
    if (component->_awoken) {
        SafeCall(*component, "OnDestroy", [&] { component->OnDestroy(); });
    }
    Routines::StopOwnedBy(component);
    Tweens::KillTarget(component);
}

void World::DestroyNow(GameObject* object) {
    // Children first, as they depend on their parent.
    while (object->transform().childCount() > 0) {
        GameObject& child = object->transform().GetChild(object->transform().childCount() - 1)->gameObject();
        DestroyNow(&child);
    }
    for (auto it = object->_components.rbegin(); it != object->_components.rend(); ++it) {
        if (it->get() != object->_transform) DestroyComponentNow(it->get());
    }
    DestroyComponentNow(object->_transform);
    Tweens::KillTarget(object);
    object->transform().DetachFromParent();
    const auto found = std::find_if(_objects.begin(), _objects.end(),
                                    [object](const std::unique_ptr<GameObject>& owned) { return owned.get() == object; });
    if (found != _objects.end()) {
        std::unique_ptr<GameObject> dying = std::move(*found);
        _objects.erase(found);
        dying.reset();
    }
}

void World::ProcessDestroyed() {
    while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
        auto components = std::move(_pendingComponents);
        _pendingComponents.clear();
        for (auto& handle : components) {
            Component* component = handle.get();
            if (!component) continue;
            GameObject& owner = component->gameObject();
            DestroyComponentNow(component);
            std::erase_if(owner._components, [component](const std::unique_ptr<Component>& c) { return c.get() == component; });
        }
        auto objects = std::move(_pendingObjects);
        _pendingObjects.clear();
        for (auto& handle : objects) {
            if (GameObject* object = handle.get()) DestroyNow(object);
        }
    }
}

void World::UnloadSceneObjects() {
    for (GameObject* root : RootObjects()) {
        if (!root->persistent()) RequestDestroy(root);
    }
    ProcessDestroyed();
}

void World::DestroyAll() {
    for (GameObject* root : RootObjects()) RequestDestroy(root);
    ProcessDestroyed();
    _objects.clear();
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : _objects) {
        if (!object->transform().parent()) roots.push_back(object.get());
    }
    return roots;
}

GameObject* World::Find(const std::string& name) const {
    for (const auto& object : _objects) {
        if (object->name() == name && !object->destroyRequested() && object->activeInHierarchy()) return object.get();
    }
    return nullptr;
}

}  // namespace Platform
