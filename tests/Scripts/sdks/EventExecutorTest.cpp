/*
 * Queues actions from the main thread, from other threads and from inside a running action, then
 * advances frames and looks at what ran and in what order. An action goes in through the static
 * ExecuteInUpdate together with a handle to its owner, and the frame's drain runs it if that owner
 * is still alive. The tests also fix what an exception does to the rest of the queue and which
 * executor remains when a second one is added.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/sdks/EventExecutor.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {
// Has no behaviour; it gives the actions an object whose life they depend on.
struct Owner : Component {};

struct EventExecutorFixture : ::testing::Test {
    HeadlessApp app{60};
    EventExecutor* executor = nullptr;
    Owner* owner = nullptr;
    // Filled by the actions while the app advances, so it needs no lock even when other threads do
    // the posting.
    std::vector<std::string> ran;

    void SetUp() override {
        GameObject* object = GameObject::Create("Executor");
        executor = object->AddComponent<EventExecutor>();
        owner = GameObject::Create("Owner")->AddComponent<Owner>();
        app.AdvanceFrames(1);
    }
    void Post(std::string p_name) {
        // The name is copied into the action, which runs after Post has returned.
        EventExecutor::ExecuteInUpdate(Handle<Object>(owner), [this, p_name] { ran.push_back(p_name); });
    }
};
}  // namespace

TEST_F(EventExecutorFixture, ActionsFromAnotherThreadRunInOrderOnTheNextFrameOnly) {
    std::thread other([this] {
        for (int i = 0; i < 200; ++i) Post(std::to_string(i));
    });
    other.join();
    // The thread has finished by now, so an empty list shows that queueing runs nothing by itself.
    EXPECT_TRUE(ran.empty());
    app.AdvanceFrames(1);
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[i], std::to_string(i));
}

TEST_F(EventExecutorFixture, AnActionWithoutOwnerIsDroppedAndOneWhoseOwnerDiedIsSkipped) {
    EventExecutor::ExecuteInUpdate(Handle<Object>(), [this] { ran.push_back("ownerless"); });
    // Queued after this frame's drain by an owner that dies at the frame's end.
    Routines::Start([](EventExecutorFixture* p_test) -> Routine {
        co_await NextFrame{};
        // The owner is alive at this point, so the action is accepted; its death has to be noticed
        // later, when the queue is drained.
        p_test->Post("dies");
        Destroy(&p_test->owner->gameObject());
    }(this));
    app.AdvanceFrames(3);
    EXPECT_TRUE(ran.empty());
    // A skipped action must leave the queue as well, not wait there for an owner that never
    // returns.
    EXPECT_EQ(executor->PendingCount(), 0u);
}

TEST_F(EventExecutorFixture, AnActionQueuedDuringTheDrainRunsInTheSameDrain) {
    EventExecutor::ExecuteInUpdate(Handle<Object>(owner), [this] {
        ran.push_back("first");
        // Goes to the back of the queue behind "second", and the drain carries on until it has run
        // this one too.
        Post("queued by the first");
    });
    Post("second");
    app.AdvanceFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by the first"}));
}

TEST_F(EventExecutorFixture, AnActionThatThrowsLeavesTheRestForTheNextFrame) {
    LogCapture log;
    Post("before");
    EventExecutor::ExecuteInUpdate(Handle<Object>(owner), [] { throw std::runtime_error("action failed"); });
    Post("after");
    app.AdvanceFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    EXPECT_TRUE(log.Contains(LogType::Exception, "action failed"));
    app.AdvanceFrames(1);
    // "after" is reached only because the throwing action was taken off the queue; left at the
    // front, it would block the rest on each frame.
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
}

TEST_F(EventExecutorFixture, ASecondExecutorDestroysItselfAndTheFirstKeepsWorking) {
    auto* second = GameObject::Create("Second")->AddComponent<EventExecutor>();
    // The component is expected to be gone after the next frame, so it is watched through a
    // handle, which then tests false, and not through the raw pointer.
    const Handle<EventExecutor> secondHandle(second);
    app.AdvanceFrames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(EventExecutor::Instance(), executor);
    Post("still");
    app.AdvanceFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"still"}));
}

TEST_F(EventExecutorFixture, ManyThreadsQueueingWhileTheMainThreadDrainsLoseNothing) {
    std::vector<std::thread> threads;
    std::atomic<int> count{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, &count] {
            for (int i = 0; i < 500; ++i) EventExecutor::ExecuteInUpdate(Handle<Object>(owner), [&count] { ++count; });
        });
    }
    for (int frame = 0; frame < 20; ++frame) app.AdvanceFrames(1);
    for (auto& thread : threads) thread.join();
    // After the joins nothing more can be queued, so one more frame clears what is left: 4 threads
    // times 500 actions make 2000.
    app.AdvanceFrames(1);
    EXPECT_EQ(count.load(), 2000);
}
