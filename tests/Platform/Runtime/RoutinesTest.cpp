/*
 * Runs coroutine routines on a HeadlessApp with a fixed frame rate, so that each wait ends on a
 * frame that can be computed beforehand. A routine runs up to its first wait when it is started,
 * and AdvanceFrames resumes it after that. The helpers report through pointers to the test's
 * locals, which must outlive the routine. The tests cover waits, nesting, handles, the owner's
 * state and exceptions.
 */
#include <gtest/gtest.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Time.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {
struct Owner : Component {};

Routine RecordFrameAfter(float seconds, std::uint64_t* frame) {
    co_await WaitForSeconds(seconds);
    *frame = Time::frameCount();
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await NextFrame();
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent start");
    co_await Child(log);
    log->push_back("parent after child");
    co_await EndOfFrame();
    log->push_back("parent end of frame");
}

// Counts before it waits, so an accepted start gives 1 at once and every further frame adds 1. It
// has no end of its own and runs until something stops it.
Routine Forever(int* ticks) {
    while (true) {
        ++*ticks;
        co_await NextFrame();
    }
}
}  // namespace

TEST(Routines, AWaitOfSecondsResumesOnTheRightFrame) {
    HeadlessApp app(60);
    std::uint64_t frame = 0;
    Routines::Start(RecordFrameAfter(1.7f, &frame));
    // 1.7 s at 60 frames per second is 102 frames: after 101 the routine must still be waiting.
    app.AdvanceFrames(101);
    EXPECT_EQ(frame, 0u);
    app.AdvanceFrames(1);
    EXPECT_EQ(frame, 102u);
}

TEST(Routines, ChildRoutinesAndFrameWaits) {
    HeadlessApp app;
    std::vector<std::string> log;
    const RoutineId id = Routines::Start(Parent(&log));
    // Awaiting a child starts it on the spot, within the parent's own start.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    app.AdvanceFrames(1);
    // One frame carries three lines: the child ends, the parent goes on in the same frame, and its
    // end-of-frame wait is over before AdvanceFrames returns.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), "parent end of frame");
    EXPECT_FALSE(Routines::IsRunning(id));
}

TEST(Routines, ReplacingAndUnlessRunningHandles) {
    HeadlessApp app;
    Owner* owner = GameObject::Create("o")->AddComponent<Owner>();
    RoutineHandle handle;
    int first = 0, second = 0;
    handle.StartReplacing(*owner, Forever(&first));
    // The refused routine's body must not run at all; a single tick here would make the count
    // below 5.
    EXPECT_FALSE(handle.StartUnlessRunning(*owner, Forever(&second)));
    handle.StartReplacing(*owner, Forever(&second));
    app.AdvanceFrames(3);
    // The first routine ticked once when started and was replaced before a frame ran. The second
    // ticked once at its start and once in each of three frames: 1 + 3 = 4.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
    handle.Stop();
    // Stop frees the handle without a frame in between.
    EXPECT_TRUE(handle.StartUnlessRunning(*owner, Forever(&first)));
}

TEST(Routines, UnlessRunningReportsARefusalForAnInactiveOrDisabledOwner) {
    HeadlessApp app;
    LogCapture log;
    GameObject* object = GameObject::Create("o");
    Owner* owner = object->AddComponent<Owner>();
    RoutineHandle handle;
    int ticks = 0;
    // The two refusals have separate causes, the object being inactive and the component being
    // disabled, so each is set up alone.
    object->SetActive(false);
    EXPECT_FALSE(handle.StartUnlessRunning(*owner, Forever(&ticks)));
    object->SetActive(true);
    owner->SetEnabled(false);
    EXPECT_FALSE(handle.StartUnlessRunning(*owner, Forever(&ticks)));
    EXPECT_FALSE(handle.IsRunning());
    // A refused routine has not even run up to its first wait.
    EXPECT_EQ(ticks, 0);
    owner->SetEnabled(true);
    EXPECT_TRUE(handle.StartUnlessRunning(*owner, Forever(&ticks)));
    EXPECT_EQ(ticks, 1);
}

TEST(Routines, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
    HeadlessApp app;
    GameObject* object = GameObject::Create("o");
    Owner* owner = object->AddComponent<Owner>();
    int ticks = 0;
    const RoutineId id = owner->StartRoutine(Forever(&ticks));
    object->SetActive(false);
    // Deactivation stops the routine immediately; no frame has been advanced.
    EXPECT_FALSE(Routines::IsRunning(id));
    object->SetActive(true);
    int more = 0;
    const RoutineId again = owner->StartRoutine(Forever(&more));
    Destroy(object);
    // Destruction is carried out by the frame, so the second routine is checked after frames have
    // run.
    app.AdvanceFrames(2);
    EXPECT_FALSE(Routines::IsRunning(again));
}

TEST(Routines, AnExceptionEndsThatRoutineOnly) {
    HeadlessApp app;
    LogCapture log;
    int ticks = 0;
    auto thrower = []() -> Routine {
        // The wait moves the throw into a frame, where the scheduler resumes the routine, and out
        // of the Start call.
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    };
    const RoutineId bad = Routines::Start(thrower());
    // Started after the failing routine, so it also shows that the others are still served in the
    // frame of the exception.
    const RoutineId good = Routines::Start(Forever(&ticks));
    app.AdvanceFrames(2);
    EXPECT_FALSE(Routines::IsRunning(bad));
    EXPECT_TRUE(Routines::IsRunning(good));
    EXPECT_TRUE(log.Contains(LogType::Exception, "routine broke"));
}

TEST(Routines, DelayedCallAndPredicateWait) {
    HeadlessApp app(50);
    Owner* owner = GameObject::Create("o")->AddComponent<Owner>();
    bool called = false, flag = false, resumed = false;
    // 0.1 s at 50 frames per second is 5 frames: not called after 4, called in the fifth.
    Invoke(*owner, 0.1f, [&] { called = true; });
    // A coroutine lambda reads its captures from the closure object, not from the coroutine's
    // frame, so the lambda needs a name that lives as long as the routine; a temporary would leave
    // them dangling.
    auto waiter = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        resumed = true;
    };
    Routines::Start(waiter());
    app.AdvanceFrames(4);
    EXPECT_FALSE(called);
    app.AdvanceFrames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(resumed);
    // Setting the flag resumes nothing by itself; the predicate is tested again when the next
    // frame runs.
    flag = true;
    app.AdvanceFrames(1);
    EXPECT_TRUE(resumed);
}
