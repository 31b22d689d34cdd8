/*
 * Ties a component to its game object, delivers Awake, OnEnable and OnDisable when its enabled
 * flag changes, and hands its routines to Routines with itself as owner.
 */
#include "Platform/Runtime/Component.h"

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/World.h"

namespace Platform {

Component::~Component() = default;

GameObject& Component::gameObject() const {
    DECANT_ASSERT(_gameObject, "Component used before it was added to a game object: create it with AddComponent");
    return *_gameObject;
}

Transform& Component::transform() const { return gameObject().transform(); }

const std::string& Component::name() const { return gameObject().name(); }

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyRequested && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    FrameDemand::Request();
    // The new flag is kept although no hook may run now: the object is missing, inactive or going
    // away.
    if (!_gameObject || !_gameObject->activeInHierarchy() || _destroyRequested) return;
    if (enabled && !_enableDelivered) {
        if (!_awoken) {
            // Marked before the call, so an Awake that toggles this component cannot start Awake
            // again.
            _awoken = true;
            World::SafeCall(*this, "Awake", [this] { Awake(); });
        }
        _enableDelivered = true;
        World::SafeCall(*this, "OnEnable", [this] { OnEnable(); });
    } else if (!enabled && _enableDelivered) {
        _enableDelivered = false;
        // Routines stop before OnDisable runs, so the hook already finds them ended.
        Routines::StopOwnedBy(this);
        World::SafeCall(*this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineId Component::StartRoutine(Routine routine) { return Routines::Start(std::move(routine), this); }
void Component::StopRoutine(RoutineId id) { Routines::Stop(id); }
void Component::StopAllRoutines() { Routines::StopOwnedBy(this); }

}  // namespace Platform
