/*
 * Runs component hooks over the owned objects and takes objects apart in stages. The frame passes
 * share one walk that tolerates hooks changing the lists under it, and each hook goes through
 * SafeCall. A destroy request only sets a flag and queues a handle; ProcessDestroyed later drains
 * the queues, delivering OnDisable and OnDestroy before the memory is released.
 */
#include "Platform/Runtime/World.h"

#include <algorithm>
#include <exception>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Tween.h"

namespace Platform {

World& World::Get() {
    return RuntimeContext::Current().Get<World>();
}

// A throwing hook is logged under the component and hook name, such as "Door.Update", and the pass
// goes on with the next component.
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
    // The flag keeps an object from being queued twice, and hides it from Find and the passes
    // while it waits.
    if (!object || object->_destroyRequested) return;
    object->_destroyRequested = true;
    _pendingObjects.emplace_back(object);
}

void World::RequestDestroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    component->_destroyRequested = true;
    component->gameObject().ForgetLookups();
    _pendingComponents.emplace_back(component);
}

namespace {

template <class Hook>
void ForEachLiveComponent(std::vector<std::unique_ptr<GameObject>>& objects, Hook&& hook) {
    // Objects and components created during the pass wait for the next one.
    const std::size_t objectCount = objects.size();
    // Indexes are used because a hook may adopt an object and reallocate the vector. With 3
    // objects at the start, a fourth added by a hook is not reached; the second bound covers a
    // list that shrank.
    for (std::size_t i = 0; i < objectCount && i < objects.size(); ++i) {
        GameObject* object = objects[i].get();
        if (object->destroyRequested() || !object->activeInHierarchy()) continue;
        // Tested before each component access, since a hook may have led to this object's
        // destruction.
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

// Two passes, so the Start calls are done before the first Update call. An object created during
// the Start pass is met unstarted by the second pass and skipped, so it starts next frame.
void World::Update() {
    ForEachLiveComponent(_objects, [](Component& component) {
        if (!component._started) {
            // Set before the call, so a Start that throws is not run again.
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
        // Cleared before the hook runs, so OnDisable is delivered once for each delivered enable.
        component->_enableDelivered = false;
        Routines::StopOwnedBy(component);
        SafeCall(*component, "OnDisable", [&] { component->OnDisable(); });
    }
    if (component->_awoken) {
        SafeCall(*component, "OnDestroy", [&] { component->OnDestroy(); });
    }
    // Repeated because OnDisable or OnDestroy may have started routines; tweens are killed after
    // the hooks for the same reason.
    Routines::StopOwnedBy(component);
    Tweens::KillTarget(component);
}

namespace {
bool IsWithin(const Transform& member, const Transform& root) {
    for (const Transform* t = &member; t; t = t->parent()) {
        if (t == &root) return true;
    }
    return false;
}
}  // namespace

void World::CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const {
    out.push_back(object);
    for (Transform* child : object->transform().children()) CollectSubtree(&child->gameObject(), out);
}

void World::DestroyNow(GameObject* object) {
    // Every callback of the whole hierarchy runs before any of it is freed, so an OnDisable or
    // OnDestroy may still reach its children (or move objects in or out of the hierarchy).
    std::vector<GameObject*> doomed;
    // Repeats until a pass delivers nothing. If B's OnDestroy attaches C under the doomed root,
    // the second pass finds C and the third ends the loop.
    for (bool delivered = true; delivered;) {
        delivered = false;
        std::vector<GameObject*> subtree;
        CollectSubtree(object, subtree);
        for (GameObject* member : subtree) {
            // The list was collected before the callbacks ran, so a member may since have been
            // moved out of the hierarchy; it is then spared.
            if (member->_destroyDelivered || !IsWithin(member->transform(), object->transform())) continue;
            member->_destroyDelivered = true;
            member->_destroyRequested = true;
            delivered = true;
            doomed.push_back(member);
            const Handle<GameObject> alive(member);
            for (auto it = member->_components.rbegin(); alive && it != member->_components.rend(); ++it) {
                // The transform is left until last, so the other components' hooks run before its
                // own teardown.
                if (it->get() != member->_transform) DestroyComponentNow(it->get());
            }
            DestroyComponentNow(member->_transform);
            Tweens::KillTarget(member);
        }
    }
    // Detach every doomed object first: a child that a callback moved out of the hierarchy lives on
    // as a root only if it was not itself doomed.
    for (GameObject* member : doomed) {
        Transform& transform = member->transform();
        // Loops over a copy, because detaching a child changes the parent's list.
        for (Transform* child : std::vector<Transform*>(transform.children())) {
            if (!child->gameObject()._destroyDelivered) child->DetachFromParent();
        }
        transform.DetachFromParent();
        transform._children.clear();
    }
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& owned) { return owned->_destroyDelivered; });
}

void World::ProcessDestroyed() {
    if (!_pendingObjects.empty() || !_pendingComponents.empty()) FrameDemand::Request();
    while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
        // The batch is moved out first, because callbacks may queue more requests while it is
        // being walked; those land in the emptied member and are taken by a later round.
        auto components = std::move(_pendingComponents);
        _pendingComponents.clear();
        for (auto& handle : components) {
            Component* component = handle.get();
            // The handle is empty when the component already went, for instance along with its
            // object.
            if (!component) continue;
            GameObject& owner = component->gameObject();
            DestroyComponentNow(component);
            std::erase_if(owner._components, [component](const std::unique_ptr<Component>& c) { return c.get() == component; });
            owner.ForgetLookups();
        }
        // Taken after the components, so an object requested by a component's OnDestroy goes in
        // this same round.
        auto objects = std::move(_pendingObjects);
        _pendingObjects.clear();
        for (auto& handle : objects) {
            if (GameObject* object = handle.get()) DestroyNow(object);
        }
    }
}

void World::UnloadSceneObjects() {
    for (GameObject* root : RootObjects()) {
        // Only roots are asked, so a persistent object below a root that is not persistent is
        // destroyed with it.
        if (!root->persistent()) RequestDestroy(root);
    }
    ProcessDestroyed();
}

void World::DestroyAll() {
    for (GameObject* root : RootObjects()) RequestDestroy(root);
    ProcessDestroyed();
    // Drops what is left, such as roots adopted by callbacks after the list was taken, without
    // running their hooks.
    _objects.clear();
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : _objects) {
        if (!object->transform().parent()) roots.push_back(object.get());
    }
    return roots;
}

// The earliest adopted match wins when several objects share a name.
GameObject* World::Find(const std::string& name) const {
    for (const auto& object : _objects) {
        if (object->name() == name && !object->destroyRequested() && object->activeInHierarchy()) return object.get();
    }
    return nullptr;
}

}  // namespace Platform
