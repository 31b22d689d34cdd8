// The owner of every live game object, and the engine of its lifecycle: the per-frame component
// passes, deferred destruction at the end of the frame, and unloading a scene's objects.
// One world per process; the application drives it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Runtime/Object.h"

namespace Platform {

class Component;
class GameObject;

class World {
public:
    static World& Get();

    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RequestDestroy(GameObject* object);
    void RequestDestroy(Component* component);

    // Per-frame passes, in the frame loop's order.
    void FixedUpdate();
    void Update();  // Start for components that have not started, then Update
    void LateUpdate();
    // Destroys everything requested this frame (and whatever OnDestroy requests in turn).
    void ProcessDestroyed();

    // Requests destruction of every root object not kept across scene loads, then processes it.
    void UnloadSceneObjects();
    // Destroys every object now, persistent ones included (end of a run or a test).
    void DestroyAll();

    std::size_t ObjectCount() const { return _objects.size(); }
    std::vector<GameObject*> RootObjects() const;
    GameObject* Find(const std::string& name) const;

    // Runs a lifecycle hook with the engine's exception policy: logged, never propagated.
    static void SafeCall(Component& component, const char* hook, const std::function<void()>& call);

private:
    void DestroyNow(GameObject* object);
    void CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const;
    void DestroyComponentNow(Component* component);

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Handle<GameObject>> _pendingObjects;
    std::vector<Handle<Component>> _pendingComponents;
};

}  // namespace Platform
