/*
 * Runs coroutines as tasks, each holding a stack of frames from the started routine down to the
 * innermost one it awaits. Start runs a new task at once through Step; later the frame loop's
 * passes go through ResumePass, which steps the tasks whose innermost wait is over. The awaiters
 * only record a wait in the promise, and IsDue or the end-of-frame test reads it back. Tasks sit
 * in one scheduler per runtime context and are marked finished first, then erased by Compact when
 * no pass is iterating.
 */
#include "Platform/Runtime/Routines.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Time.h"

namespace Platform {
namespace {

// Game time comparisons tolerate the rounding of summed frame deltas, so a 1.7 s wait at 60 fps
// resumes on frame 102 and not 103.
constexpr double kTimeEpsilon = 1e-6;

struct Task {
    RoutineId id = 0;
    std::vector<Routine::Handle> stack;  // root first, innermost awaited child last
    // A null owner alone would be ambiguous, so hasOwner tells a task started without an owner
    // from one whose owner is gone.
    Handle<Component> owner;
    bool hasOwner = false;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;

    void DestroyFrames() {
        // Innermost first, because a child may refer to locals and parameters in its parent's
        // frame.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
        stack.clear();
    }
};

struct Scheduler {
    std::vector<std::unique_ptr<Task>> tasks;  // in start order, ids ascending
    RoutineId nextId = 1;
    Task* current = nullptr;  // the task being resumed
    int passDepth = 0;        // compaction waits until no pass is iterating

    Task* Find(RoutineId id) {
        // The binary search needs ascending ids: Start appends growing ids and erasing keeps their
        // order. A finished task counts as absent even before it is erased, and id 0 matches
        // nothing because ids begin at 1.
        auto it = std::lower_bound(tasks.begin(), tasks.end(), id,
                                   [](const std::unique_ptr<Task>& t, RoutineId v) { return t->id < v; });
        return (it != tasks.end() && (*it)->id == id && !(*it)->finished) ? it->get() : nullptr;
    }

    void Compact() {
        if (passDepth == 0) std::erase_if(tasks, [](const std::unique_ptr<Task>& t) { return t->finished; });
    }
};

Scheduler& S() {
    return ContextValue<struct RoutineScheduler, Scheduler>();
}

void Finish(Task& task) {
    task.DestroyFrames();
    task.finished = true;
}

// Resumes the innermost routine, and keeps going while children start or end, until the task
// waits for something or is done.
void Step(Task& task) {
    Scheduler& s = S();
    // Steps nest when a routine starts another one, so the outer task is put back at the end;
    // otherwise its next co_await on a child would find no current task.
    Task* previous = s.current;
    s.current = &task;
    task.running = true;
    while (!task.stack.empty()) {
        Routine::Handle leaf = task.stack.back();
        // Awaiters set only the fields they use. Without this reset, a WaitForSeconds after a
        // WaitForSecondsRealtime would inherit `unscaled` and compare game time with the wrong
        // clock.
        leaf.promise().wait = RoutineWait{};
        leaf.resume();
        // Tested before the frame is looked at: a stopped task gets no further resume, and Finish
        // below frees its whole stack.
        if (task.stopRequested) break;
        if (leaf.done()) {
            if (auto error = leaf.promise().exception) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    Log::Exception(e, "routine");
                } catch (...) {
                    Log::Exception("routine: unknown exception");
                }
                break;  // ends the whole chain
            }
            // The child leaves the stack before it is destroyed, so the stack holds no dead
            // handle. With root A awaiting B, the stack goes from [A, B] to [A], and the loop
            // resumes A just after its co_await.
            task.stack.pop_back();
            leaf.destroy();
            continue;  // the parent goes on in this frame
        }
        if (task.stack.back() != leaf) continue;  // a child was pushed: start it now
        break;
    }
    task.running = false;
    s.current = previous;
    // The done() test catches the exception case, where the loop broke off with the failed frame
    // still on the stack. A task that is merely waiting passes all three tests and stays.
    if (task.stopRequested || task.stack.empty() || task.stack.back().done()) Finish(task);
}

bool OwnerAllows(const Task& task) {
    if (!task.hasOwner) return true;
    const Component* owner = task.owner.get();
    // ResumePass finishes a task that fails this test, so disabling the owner ends the routine for
    // good and does not pause it.
    return owner && owner->isActiveAndEnabled();
}

bool IsDue(Task& task) {
    const RoutineWait& wait = task.stack.back().promise().wait;
    switch (wait.kind) {
        case RoutineWait::Kind::Seconds: {
            const double now = wait.unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
            return Time::frameCount() > wait.frame && now + kTimeEpsilon >= wait.until;
        }
        case RoutineWait::Kind::NextFrame: return Time::frameCount() > wait.frame;
        case RoutineWait::Kind::Until: {
            try {
                return !wait.predicate || wait.predicate();
            } catch (const std::exception& e) {
                Log::Exception(e, "routine wait predicate");
                // The task can't be freed here because ResumePass still uses it; the flag makes
                // that pass finish it right after this returns false.
                task.stopRequested = true;
                return false;
            }
        }
        case RoutineWait::Kind::EndOfFrame:
        // End-of-frame waits belong to ResumeEndOfFrame. Child marks a parent, whose child is then
        // the innermost frame and the one asked.
        case RoutineWait::Kind::Child: return false;
        // A routine suspended on something that recorded no wait goes on in the next pass.
        case RoutineWait::Kind::None: return true;
    }
    return false;
}

RoutineWait& CurrentWait(Routine::Handle routine) { return routine.promise().wait; }

}  // namespace

void Routine::await_suspend(Handle parent) {
    Scheduler& s = S();
    DECANT_ASSERT(s.current, "co_await on a Routine outside a running routine: start it with Routines::Start");
    parent.promise().wait.kind = RoutineWait::Kind::Child;
    // Release empties the awaited Routine, so its destructor in the parent's frame does not
    // destroy the child a second time. Step sees the new top of the stack and runs the child in
    // the same frame.
    s.current->stack.push_back(Release());
}

void WaitForSeconds::await_suspend(Routine::Handle routine) const {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::Seconds;
    wait.until = Time::timeAsDouble() + seconds;
    // Never resumes in the frame it started waiting in, even for zero seconds.
    wait.frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle routine) const {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::Seconds;
    wait.unscaled = true;
    wait.until = Time::unscaledTimeAsDouble() + seconds;
    wait.frame = Time::frameCount();
}

void NextFrame::await_suspend(Routine::Handle routine) const {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::NextFrame;
    wait.frame = Time::frameCount();
}

void EndOfFrame::await_suspend(Routine::Handle routine) const {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::EndOfFrame;
    // A wait begun during the end of frame 10 stores 11, so ResumeEndOfFrame refuses it until
    // frame 11. Begun earlier in frame 10 it stores 10 and is due the same frame.
    wait.frame = Time::inEndOfFrame() ? Time::frameCount() + 1 : Time::frameCount();
}

void WaitUntil::await_suspend(Routine::Handle routine) {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::Until;
    wait.predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Routine::Handle routine) {
    auto& wait = CurrentWait(routine);
    wait.kind = RoutineWait::Kind::Until;
    wait.predicate = [p = std::move(predicate)] { return !p(); };
}

WaitUntil WaitForRoutine(RoutineId id) {
    return WaitUntil([id] { return !Routines::IsRunning(id); });
}

RoutineId Routines::Start(Routine routine, const Component* owner) {
    if (!routine.Valid()) return 0;
    if (owner && !owner->isActiveAndEnabled()) {
        Log::Warning("[Routines] not started: " + owner->name() + " is inactive or disabled");
        return 0;
    }
    Scheduler& s = S();
    auto task = std::make_unique<Task>();
    task->id = s.nextId++;
    task->stack.push_back(routine.Release());
    if (owner) {
        task->owner = Handle<Component>(const_cast<Component*>(owner));
        task->hasOwner = true;
    }
    Task* raw = task.get();
    s.tasks.push_back(std::move(task));
    // Copied before stepping, since Compact may free a task that ended in its first run.
    const RoutineId id = raw->id;
    ++s.passDepth;  // the vector may grow while the new routine runs
    Step(*raw);
    --s.passDepth;
    s.Compact();
    return id;
}

void Routines::Stop(RoutineId id) {
    Task* task = S().Find(id);
    if (!task) return;
    if (task->running) {
        // A coroutine can't be destroyed while it is executing, for example when it stops itself.
        // It runs on to its next suspension, though IsRunning already says false.
        task->stopRequested = true;  // finished once its current resume returns
    } else {
        Finish(*task);
        S().Compact();
    }
}

bool Routines::IsRunning(RoutineId id) {
    const Task* task = S().Find(id);
    return task && !task->stopRequested;
}

void Routines::StopOwnedBy(const Component* owner) {
    if (!owner) return;
    for (auto& task : S().tasks) {
        if (!task->finished && task->hasOwner && task->owner.get() == owner) {
            if (task->running) task->stopRequested = true;
            else Finish(*task);
        }
    }
    S().Compact();
}

void Routines::StopAll() {
    for (auto& task : S().tasks) {
        if (task->running) task->stopRequested = true;
        else if (!task->finished) Finish(*task);
    }
    S().Compact();
}

std::size_t Routines::RunningCount() {
    std::size_t count = 0;
    // Includes a task whose stop is requested but not yet carried out, which IsRunning leaves out.
    for (const auto& task : S().tasks) count += task->finished ? 0 : 1;
    return count;
}

double Routines::SecondsUntilNextDue() {
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& task : S().tasks) {
        if (task->finished || task->stack.empty()) continue;
        const RoutineWait& wait = task->stack.back().promise().wait;
        switch (wait.kind) {
            case RoutineWait::Kind::Seconds: {
                double seconds = 0;
                if (wait.unscaled) {
                    seconds = wait.until - Time::unscaledTimeAsDouble();
                } else if (Time::timeScale() > 0) {
                    // Turns game seconds into real ones: 1 s left at time scale 0.5 is 2 real
                    // seconds. An overdue wait turns negative and is clamped to 0 below.
                    seconds = (wait.until - Time::timeAsDouble()) / Time::timeScale();
                } else {
                    continue;  // game time stands still
                }
                soonest = std::min(soonest, std::max(0.0, seconds));
                break;
            }
            case RoutineWait::Kind::NextFrame:
            case RoutineWait::Kind::EndOfFrame:
            case RoutineWait::Kind::None: return 0;
            case RoutineWait::Kind::Until:
            case RoutineWait::Kind::Child: break;
        }
    }
    return soonest;
}

namespace {

// One scheduler pass: every task alive at entry whose wait `isDue` accepts is resumed. Routines
// started during the pass first run inside Start; they wait for the next pass.
template <class IsDueFn>
void ResumePass(IsDueFn&& isDue) {
    Scheduler& s = S();
    ++s.passDepth;
    const std::size_t count = s.tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Tasks are held by pointer, so this reference survives the vector growing when the
        // routine starts others. Indices hold too, as passDepth keeps Compact from erasing.
        Task& task = *s.tasks[i];
        if (task.finished || task.running) continue;
        if (!OwnerAllows(task) || task.stopRequested) {
            Finish(task);
            continue;
        }
        if (isDue(task)) {
            Step(task);
            // A routine that resumed may have changed what is on screen.
            FrameDemand::Request();
        }
        if (task.stopRequested && !task.finished) Finish(task);
    }
    --s.passDepth;
    s.Compact();
}

}  // namespace

void Routines::ResumeDue() { ResumePass(IsDue); }

void Routines::ResumeEndOfFrame() {
    ResumePass([](const Task& task) {
        const RoutineWait& wait = task.stack.back().promise().wait;
        return wait.kind == RoutineWait::Kind::EndOfFrame && wait.frame <= Time::frameCount();
    });
}

RoutineId RoutineHandle::StartReplacing(Component& owner, Routine routine) {
    Routines::Stop(_id);
    // The old routine is stopped even if Start refuses the new one, which leaves the id at 0. The
    // new id is stored only after the first run, so during that run this handle still has the old
    // id.
    _id = Routines::Start(std::move(routine), &owner);
    return _id;
}

bool RoutineHandle::StartUnlessRunning(Component& owner, Routine routine) {
    if (Routines::IsRunning(_id)) return false;
    _id = Routines::Start(std::move(routine), &owner);
    return _id != 0;
}

void RoutineHandle::Stop() {
    Routines::Stop(_id);
    _id = 0;
}

bool RoutineHandle::IsRunning() const { return Routines::IsRunning(_id); }

namespace {
// Both parameters are taken by value because the coroutine frame must own them across the wait; a
// reference could dangle by then.
Routine InvokeAfter(float seconds, std::function<void()> action) {
    co_await WaitForSeconds(seconds);
    action();
}
}  // namespace

RoutineId Invoke(Component& owner, float seconds, std::function<void()> action) {
    return Routines::Start(InvokeAfter(seconds, std::move(action)), &owner);
}

}  // namespace Platform

