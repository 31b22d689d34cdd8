// A behaviour attached to a game object. The world calls the lifecycle hooks in a fixed order:
// Awake once (when the object is first active), OnEnable/OnDisable as the component's enabled state
// and the object's active-in-hierarchy state change, Start once before its first Update, then
// FixedUpdate / Update / LateUpdate every step or frame while enabled, and OnDestroy when it is
// destroyed (at the end of the frame). An exception escaping a hook is logged and the frame goes on.
#pragma once

#include <string>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/RoutineId.h"

namespace Platform {

class GameObject;
class Transform;
class Routine;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const;
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component; it stops when the component is disabled or
    // destroyed. Runs to its first wait before returning.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableDelivered = false;  // OnEnable ran and no OnDisable since
    bool _destroyRequested = false;
};

}  // namespace Platform

// Completes the picture for users that include this header alone.
#include "Platform/Runtime/GameObject.h"
