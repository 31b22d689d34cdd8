// Hands actions from any thread to the main thread: an action is queued under a lock and runs, in
// order, during the executor's next frame update. The ad manager sends every ad notification this
// way.
//
// An action is bound to the object it works for: one without an owner is dropped when it is
// queued, and one whose owner has died by the time it is due is skipped. An action queued while
// the queue drains (by an action, or by another thread) runs in the same drain. An action that
// throws ends the drain (the update logs it); the actions after it stay queued for the next frame.
// The lock is not held while an action runs, so no thread ever waits for an action to finish.
//
// One executor lives for the run (created with the boot scene, before any notification can come);
// a second one destroys itself. Queueing while none exists logs and drops the action.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

class EventExecutor : public Platform::Component {
public:
    struct BoundAction {
        Platform::Handle<Platform::Object> target;
        std::function<void()> action;
    };

    // The registered executor, or null. Main thread.
    static EventExecutor* Instance();

    // Any thread.
    static void ExecuteInUpdate(Platform::Handle<Platform::Object> p_target, std::function<void()> p_action);
    void ExecuteInUpdateInternal(Platform::Handle<Platform::Object> p_target, std::function<void()> p_action);

    std::size_t PendingCount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Guards the registration and every queue, so a thread queueing never races the executor's
    // destruction.
    static std::mutex lockobj;
    static EventExecutor* s_instance;

    std::deque<BoundAction> actionsInQueue;
    std::atomic<bool> queueEmpty{true};
};
