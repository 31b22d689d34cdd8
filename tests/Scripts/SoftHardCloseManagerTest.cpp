/*
 * Simulates pausing and resuming the app to check how SoftHardCloseManager measures the time away.
 * A pause stores its start as text in Preferences and raises one event; a resume reads it back,
 * sets SoftCloseMinutes to the whole minutes elapsed and raises the other. Time comes from a
 * replaceable clock, so the tests move `now` by hand. SoftCloseMinutes, the events and the pause
 * state are static and outlive each tracker.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Preferences.h"
#include "Scripts/SoftHardCloseManager.h"
#include "Scripts/sdks/AdsManager.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {
struct SoftCloseFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    WallClock::time_point now = WallClock::now();
    SoftHardCloseManager* tracker = nullptr;
    int before = 0, after = 0;
    EventSubscription beforeSubscription, afterSubscription;

    void SetUp() override {
        // Stored before the tracker exists, so the first test can see that creating it discards a
        // stale start.
        Preferences::SetString("SoftCloseTimer", "left by an earlier run");
        tracker = GameObject::Create("Tracker")->AddComponent<SoftHardCloseManager>();
        tracker->clock = [this] { return now; };
        beforeSubscription = SoftHardCloseManager::OnBeforeSoftClose.Add([this] { ++before; });
        afterSubscription = SoftHardCloseManager::OnAfterSoftClose.Add([this] { ++after; });
        app.AdvanceFrames(1);
    }
    void TearDown() override {
        // Both values are static: without this reset the next test could begin paused or with old
        // minutes.
        Application::NotifyPause(false);
        SoftHardCloseManager::SoftCloseMinutes = 0;
    }
};
}  // namespace

TEST_F(SoftCloseFixture, APauseOfNinetySecondsLastsOneMinuteAndTheResumeWaitsForTheFramesEnd) {
    EXPECT_FALSE(Preferences::HasKey("SoftCloseTimer"));  // creation deleted it
    LogCapture log;
    Application::NotifyPause(true);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(Preferences::GetString("SoftCloseTimer"), FormatUtcTime(now, kInvariantPattern));
    EXPECT_TRUE(log.Contains("[SoftHardCloseManager][BeforeSoftClose] _softCloseDueAd False"));
    EXPECT_TRUE(log.Contains("[SoftHardCloseManager] Game went to soft close at " + FormatLocalTime(now, kInvariantPattern)));

    // 90 / 60 leaves 1: the rest of a minute is dropped, not rounded up to 2.
    now += std::chrono::seconds(90);
    Application::NotifyPause(false);
    EXPECT_EQ(after, 0);
    app.AdvanceFrames(1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(SoftHardCloseManager::SoftCloseMinutes, 1);
    EXPECT_TRUE(log.Contains("[SoftHardCloseManager]  Game returned from soft close at "));
}

TEST_F(SoftCloseFixture, AResumeWithoutAPauseLastsNoTimeAndAnUnreadableTimerKeepsThePreviousStart) {
    tracker->AfterSoftClose();
    EXPECT_EQ(SoftHardCloseManager::SoftCloseMinutes, 0);

    tracker->BeforeSoftClose();
    const auto began = tracker->cachedDateTime();
    now += std::chrono::minutes(5);
    tracker->AfterSoftClose();
    EXPECT_EQ(SoftHardCloseManager::SoftCloseMinutes, 5);
    // The text can't be parsed, so the start cached by BeforeSoftClose still counts: 5 + 2 = 7
    // minutes, not 2.
    Preferences::SetString("SoftCloseTimer", "garbled");
    now += std::chrono::minutes(2);
    tracker->AfterSoftClose();
    EXPECT_EQ(tracker->cachedDateTime(), began);
    EXPECT_EQ(SoftHardCloseManager::SoftCloseMinutes, 7);
}

TEST_F(SoftCloseFixture, APauseWhileAFullScreenAdDisplaysIsMarkedAsDueToTheAd) {
    auto* ads = GameObject::Create("Ads")->AddComponent<AdsManager>();
    app.AdvanceFrames(1);
    // Sets the state directly, so no ad has to be shown.
    ads->state_interstitial = E_AdState::Displaying;
    LogCapture log;
    tracker->BeforeSoftClose();
    EXPECT_TRUE(tracker->softCloseDueAd());
    EXPECT_TRUE(log.Contains("[SoftHardCloseManager][BeforeSoftClose] _softCloseDueAd True"));
}
