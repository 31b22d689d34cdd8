// The routine scheduler: runs started routines on the main thread, each frame after the component
// updates (and end-of-frame waits after the late updates). A routine bound to a component stops
// when that component is disabled or destroyed. An exception escaping a routine is logged and ends
// that routine (with the routines it awaits) only.
#pragma once

#include <cstddef>
#include <functional>

#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"

namespace Platform {

class Component;

class Routines {
public:
    // Runs the routine to its first wait before returning. Returns its id (already not running
    // if it finished at once).
    static RoutineId Start(Routine routine, const Component* owner = nullptr);
    static void Stop(RoutineId id);
    static bool IsRunning(RoutineId id);
    static void StopOwnedBy(const Component* owner);
    static void StopAll();
    static std::size_t RunningCount();
    // Real seconds until the earliest waiting routine is due on its clock: 0 for one waiting for
    // the next frame, infinity when none waits for a time (a condition is checked every frame).
    static double SecondsUntilNextDue();

    // Frame loop passes.
    static void ResumeDue();
    static void ResumeEndOfFrame();
};

// A named slot for one routine: replacing stops the one running; "unless running" refuses.
class RoutineHandle {
public:
    RoutineId StartReplacing(Component& owner, Routine routine);
    // Whether the routine started (it may also have finished at once). False, and the routine is
    // discarded, while one runs under this handle or when the scheduler refuses it (the owner is
    // inactive or disabled, the routine is empty).
    bool StartUnlessRunning(Component& owner, Routine routine);
    void Stop();
    bool IsRunning() const;
    RoutineId id() const { return _id; }

private:
    RoutineId _id = 0;
};

// Calls the action after the given seconds of game time, unless the owner is disabled or destroyed
// first.
RoutineId Invoke(Component& owner, float seconds, std::function<void()> action);

}  // namespace Platform
