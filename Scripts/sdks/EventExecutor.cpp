/*
 * Carries closures from other threads to the main thread through one locked queue. Callers queue
 * through the static entry, which finds the registered executor, and that executor's Update takes
 * the closures out one by one and runs them. Awake has to register an executor before the static
 * entry accepts work.
 */
#include "Scripts/sdks/EventExecutor.h"

#include "Platform/Core/Log.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"

using namespace Platform;

std::mutex EventExecutor::lockobj;
EventExecutor* EventExecutor::s_instance = nullptr;

EventExecutor* EventExecutor::Instance() {
    std::lock_guard lock(lockobj);
    return s_instance;
}

void EventExecutor::Awake() {
    {
        // This inner scope releases the lock before Destroy is called, because OnDestroy takes the
        // same mutex and it is not recursive.
        std::lock_guard lock(lockobj);
        if (s_instance == nullptr || s_instance == this) {
            s_instance = this;
            return;
        }
    }
    Log::Warning("[EventExecutor] Another executor is already registered: this one destroys itself");
    Platform::Destroy(static_cast<Component*>(this));
}

void EventExecutor::OnDestroy() {
    std::lock_guard lock(lockobj);
    // A duplicate that destroys itself leaves the registered executor in place.
    if (s_instance == this) s_instance = nullptr;
    actionsInQueue.clear();
}

void EventExecutor::ExecuteInUpdate(Handle<Object> p_target, std::function<void()> p_action) {
    std::lock_guard lock(lockobj);
    if (!s_instance) {
        Log::Error("[EventExecutor] No executor exists: an action was dropped");
        return;
    }
    if (p_action && p_target) s_instance->actionsInQueue.push_back({std::move(p_target), std::move(p_action)});
    s_instance->queueEmpty.store(false);
    Platform::FrameDemand::Wake();  // a window waiting for input runs the action now
}

void EventExecutor::ExecuteInUpdateInternal(Handle<Object> p_target, std::function<void()> p_action) {
    std::lock_guard lock(lockobj);
    if (p_action && p_target) actionsInQueue.push_back({std::move(p_target), std::move(p_action)});
    queueEmpty.store(false);
    Platform::FrameDemand::Wake();  // as above: no setter runs on this thread to wake the loop
}

std::size_t EventExecutor::PendingCount() const {
    std::lock_guard lock(lockobj);
    return actionsInQueue.size();
}

void EventExecutor::Update() {
    if (queueEmpty.load()) return;
    for (;;) {
        BoundAction next;
        {
            std::lock_guard lock(lockobj);
            // The flag turns true only under the lock with the queue seen empty, and queueing
            // clears it under the same lock, so no action is stranded behind it.
            if (actionsInQueue.empty()) {
                queueEmpty.store(true);
                return;
            }
            // Taken out before it runs, so an action that throws is not run again next frame.
            next = std::move(actionsInQueue.front());
            actionsInQueue.pop_front();
        }
        if (!next.target) continue;
        next.action();  // what it changes on screen asks for its frame through the setters
    }
}
