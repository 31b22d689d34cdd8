/*
 * Drives a GenericPool of empty components through handing out, recycling, clearing and filling
 * ahead, stepping a headless app frame by frame. Objects move between UsedObjects and
 * AvailableObjects, and the fixture's template counts each one it builds, so a test can tell a new
 * object from a reused one. Clearing and filling can spread over frames, with the clearing and
 * populating flags showing whether such work is still going on.
 */
#include <gtest/gtest.h>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/Pools/GenericPool.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {
struct Pooled : Component {};
}  // namespace

// The specialization has to come before the first use of GenericPool<Pooled>, and outside the
// unnamed namespace. Its text is the second bracket of the pool's log lines.
template <>
struct PoolTypeName<Pooled> {
    static std::string Get() { return "Pooled"; }
};

namespace {

struct PoolFixture : ::testing::Test {
    // Declared first, so the app exists before SetUp creates objects and outlives the other
    // members.
    HeadlessApp app{60};
    GenericPool<Pooled>* pool = nullptr;
    int built = 0;

    void SetUp() override {
        pool = GameObject::Create("PooledPool")->AddComponent<GenericPool<Pooled>>();
        // The pool passes in the parent and gets back the component, not the object. A test that
        // needs another template, or none, replaces this one after SetUp.
        pool->_template = [this](Transform& parent) {
            ++built;
            return GameObject::Create("pooled", &parent)->AddComponent<Pooled>();
        };
    }
};
}  // namespace

TEST_F(PoolFixture, GetObjectOnAnEmptyPoolBuildsOneActiveCopyUnderThePool) {
    Pooled* a = pool->GetObject(true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(a->transform().parent(), &pool->transform());
    ASSERT_EQ(pool->UsedObjects.size(), 1u);
    EXPECT_EQ(pool->UsedObjects[0].get(), a);
}

TEST_F(PoolFixture, RecyclingTwiceOrAStrangerChangesNothing) {
    Pooled* a = pool->GetObject(true);
    Pooled* stranger = GameObject::Create("stranger")->AddComponent<Pooled>();
    // The first call moves a to the available list. The repeat must not list it twice, or two
    // later callers would be handed the same object.
    pool->RecycleObject(a);
    pool->RecycleObject(a);
    pool->RecycleObject(stranger);
    pool->RecycleObject(nullptr);
    EXPECT_EQ(pool->AvailableObjects.size(), 1u);
    EXPECT_TRUE(pool->UsedObjects.empty());
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(stranger->gameObject().activeSelf());
}

TEST_F(PoolFixture, RecycledObjectGoesBackToTheOriginUnderThePool) {
    // The pool stands away from the origin to tell world from local: an object reset to local zero
    // would read (2, 1) below, not (0, 0).
    pool->transform().SetPosition({2, 1, 0});
    Pooled* a = pool->GetObject(false);
    a->transform().SetParent(nullptr);
    a->transform().SetPosition({5, 5, 0});
    a->transform().SetRotationZ(30);
    pool->RecycleObject(a);
    EXPECT_EQ(a->transform().parent(), &pool->transform());
    EXPECT_NEAR(a->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(a->transform().position().y, 0, 1e-5);
    EXPECT_NEAR(a->transform().rotationZ(), 0, 1e-5);
}

TEST_F(PoolFixture, ClearPoolReturnsEverythingAndTheLastReturnedIsHandedOutFirst) {
    Pooled* a = pool->GetObject(true);
    Pooled* b = pool->GetObject(true);
    Pooled* c = pool->GetObject(true);
    // Without the async flag the whole clear is done when the call returns. The objects go back in
    // the order a, b, c, so c is the first out again.
    pool->ClearPool(false);
    EXPECT_TRUE(pool->UsedObjects.empty());
    EXPECT_EQ(pool->AvailableObjects.size(), 3u);
    EXPECT_FALSE(pool->clearing);
    EXPECT_EQ(pool->GetObject(true), c);
    EXPECT_EQ(pool->GetObject(true), b);
    EXPECT_EQ(pool->GetObject(true), a);
    // Still three, so the second round of calls built nothing.
    EXPECT_EQ(built, 3);
}

TEST_F(PoolFixture, AsyncClearReturnsOnePerFrame) {
    for (int i = 0; i < 4; ++i) pool->GetObject(true);
    pool->ClearPool(true);
    // The first object goes back within the call itself, before a frame has passed; the other
    // three take a frame each.
    EXPECT_EQ(pool->UsedObjects.size(), 3u);
    for (std::size_t left : {2u, 1u, 0u}) {
        app.AdvanceFrames(1);
        EXPECT_EQ(pool->UsedObjects.size(), left);
    }
    // The flag outlasts the last return by up to one frame, so an empty used list alone does not
    // mean the clear has ended.
    app.AdvanceFrames(1);
    EXPECT_FALSE(pool->clearing);
}

TEST_F(PoolFixture, PopulateCreatesOnePerFrameAfterAWaitAndLogsOnce) {
    LogCapture log;
    pool->PopulatePool(3);
    // The call itself builds nothing. Frame one logs and builds the first object, frames two and
    // three build the rest, and the flag falls on frame four.
    EXPECT_EQ(built, 0);
    app.AdvanceFrames(1);
    EXPECT_TRUE(log.Contains(LogType::Info, "[GenericPool][Pooled] - PooledPool | Populate now!"));
    EXPECT_EQ(built, 1);
    app.AdvanceFrames(2);
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(pool->populating);
    app.AdvanceFrames(1);
    EXPECT_FALSE(pool->populating);
    EXPECT_EQ(pool->AvailableObjects.size(), 3u);
    for (const auto& h : pool->AvailableObjects) EXPECT_FALSE(h->gameObject().activeSelf());
}

TEST_F(PoolFixture, PopulateZeroLogsAndCreatesNothing) {
    LogCapture log;
    // An empty fill still runs through its wait and its log line, then lowers the flag.
    pool->PopulatePool(0);
    app.AdvanceFrames(2);
    EXPECT_TRUE(log.Contains("Populate now!"));
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(pool->populating);
}

TEST_F(PoolFixture, ASecondFillWaitsForTheFirst) {
    pool->PopulatePool(3);
    pool->PopulatePool(2);
    app.AdvanceFrames(3);
    // Two fills running side by side would have built all five by this frame.
    EXPECT_EQ(built, 3);
    EXPECT_EQ(pool->AvailableObjects.size(), 3u);
    app.AdvanceFrames(5);
    EXPECT_EQ(built, 5);
}

TEST_F(PoolFixture, AFillStoppedByDeactivationDoesNotBlockTheNext) {
    pool->PopulatePool(10);
    app.AdvanceFrames(2);
    ASSERT_TRUE(pool->populating);
    // Deactivating stops the fill partway and must lower the flag as well, since a later fill
    // waits for the one before it and would otherwise never start.
    pool->gameObject().SetActive(false);
    EXPECT_FALSE(pool->populating);
    pool->gameObject().SetActive(true);
    // Counted after the stop: exactly one more object shows both that the new fill ran and that
    // the old one did not resume on reactivation.
    const int before = built;
    pool->PopulatePool(1);
    app.AdvanceFrames(2);
    EXPECT_EQ(built, before + 1);
}

TEST_F(PoolFixture, WithoutATemplateEveryAttemptLogsAndNothingIsHandedOut) {
    LogCapture log;
    pool->_template = nullptr;
    EXPECT_EQ(pool->GetObject(true), nullptr);
    EXPECT_EQ(pool->GetObject(true), nullptr);
    // One error for each failed call; the message is not held back after the first.
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    EXPECT_TRUE(log.Contains(LogType::Error, "[GenericPool] Missing reference"));
    EXPECT_TRUE(log.Contains(LogType::Error, "PooledPool"));
}

TEST_F(PoolFixture, PreInitializeFillsAheadOnTheFirstFrames) {
    auto* ahead = GameObject::Create("AheadPool")->AddComponent<GenericPool<Pooled>>();
    int count = 0;
    // These are set after AddComponent and still count, because the pool reads them once frames
    // begin to run.
    ahead->_preInitialize = true;
    ahead->_preInitializeCount = 2;
    ahead->_template = [&count](Transform& parent) {
        ++count;
        return GameObject::Create("p", &parent)->AddComponent<Pooled>();
    };
    app.AdvanceFrames(4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ahead->AvailableObjects.size(), 2u);
}

TEST_F(PoolFixture, ReParentWaitsUntilTheCurrentParentIsActive) {
    GameObject* holder = GameObject::Create("holder");
    GameObject* child = GameObject::Create("child", &holder->transform());
    // While the holder is inactive the request stays pending, however many frames pass; it is
    // carried out within two frames of the holder becoming active.
    holder->SetActive(false);
    pool->ReParentObjectToPool(&child->transform());
    app.AdvanceFrames(2);
    EXPECT_EQ(child->transform().parent(), &holder->transform());
    holder->SetActive(true);
    app.AdvanceFrames(2);
    EXPECT_EQ(child->transform().parent(), &pool->transform());
}
