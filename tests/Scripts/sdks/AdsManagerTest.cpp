/*
 * Tests AdsManager against a scripted ad network that answers only when told to, on a virtual
 * clock. The usual path is start-up, initialisation, first loads, a show after a short delay, then
 * a close or a failure that triggers the next load. Answers are queued and take effect on a
 * following frame, so a test advances the app between an answer and its check. Most tests read the
 * manager's state per format together with the calls the network recorded. The tests that need
 * several managers build and destroy one per case, since only one can be alive at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AdsTestFixture.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Sdk/AndroidRuntime.h"
#include "Platform/Sdk/LocalAnalyticsSdk.h"
#include "Scripts/sdks/AdsIdsManager.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {

// An Android runtime that knows one advertising id.
class FakeAndroidRuntime final : public AndroidRuntime {
public:
    explicit FakeAndroidRuntime(std::string id) : _id(std::move(id)) {}
    // Classes, fields and static calls all give blank objects: only the last step, getId, carries
    // data, and any other method name throws.
    JavaObject FindClass(std::string_view) override { return JavaObject(std::make_shared<JavaObject::Reference>()); }
    JavaValue GetStaticField(const JavaObject&, std::string_view) override {
        return JavaObject(std::make_shared<JavaObject::Reference>());
    }
    JavaValue CallStaticMethod(const JavaObject&, std::string_view, const std::vector<JavaValue>&) override {
        return JavaObject(std::make_shared<JavaObject::Reference>());
    }
    JavaValue CallMethod(const JavaObject&, std::string_view method, const std::vector<JavaValue>&) override {
        if (method != "getId") throw AndroidBridgeError("unknown method");
        return _id;
    }

private:
    std::string _id;
};

}  // namespace

TEST_F(AdsFixture, StartUpHandsOverTheBuildsKeyAndFixedConsentAndInitialisesOnce) {
    LogCapture log;
    // Stays in the initialising state until the network answers, which is what lets the next call
    // below meet a start that is still under way.
    manager->StartManager();
    EXPECT_EQ(network().SdkKey(), BuildSettings::kAdsSdkKey);
    EXPECT_EQ(network().SdkKey().size(), 86u);
    EXPECT_TRUE(network().HasUserConsent());
    EXPECT_FALSE(network().IsAgeRestrictedUser());
    EXPECT_FALSE(network().DoNotSell());
    EXPECT_TRUE(manager->_isInitializing);
    EXPECT_TRUE(log.Contains("<color=blue>[AdsManager][Usercentrics] Initializing MAX SDK now...</color>"));

    // Two separate guards are tested: this call is stopped by the initialising flag, the one after
    // the answer by Initialized. Each logs its own line, and the SDK is initialised once in all.
    manager->StartManager();
    EXPECT_TRUE(log.Contains("[Usercentrics][AdsManager] We cancel initialization because is already Initializing"));
    network().AnswerInitialized();
    EXPECT_TRUE(manager->Initialized);
    EXPECT_FALSE(manager->_isInitializing);
    manager->StartManager();
    EXPECT_TRUE(log.Contains("[Usercentrics][AdsManager] We cancel initialization because its already initialized"));
    EXPECT_EQ(network().CountOf("InitializeSdk"), 1);
}

// One manager per case, each on a network of its own.
struct AdsCaseFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
};

TEST_F(AdsCaseFixture, OnlyADevelopmentBuildRegistersTheKnownAdvertisingIdAsTestDevice) {
    struct Case {
        E_AdsEnvironment environment;
        std::string advertisingId;
        bool registered;
    };
    // Registration needs both a development build and a known id: the second case lacks the first
    // condition, the third lacks the id.
    for (const Case& c : {Case{E_AdsEnvironment::Development, "38400000-8cf0-11bd-b23e-10b96e40000d", true},
                          Case{E_AdsEnvironment::Production, "38400000-8cf0-11bd-b23e-10b96e40000d", false},
                          Case{E_AdsEnvironment::Development, "", false}}) {
        SCOPED_TRACE(std::string(EnumName(c.environment)) + " id '" + c.advertisingId + "'");
        TestSupport::AdsTestRig rig;
        GameObject* object = GameObject::Create("Other");
        // The runtime has to be in place before StartManager, which looks the id up. Without an id
        // none is installed, and the lookup fails as it does on the desktop.
        if (!c.advertisingId.empty()) AndroidRuntime::Install(std::make_unique<FakeAndroidRuntime>(c.advertisingId));
        object->AddComponent<AdsIdsManager>();
        AdsManager& other = rig.AddManagers(*object);
        other.adsEnvironment = c.environment;
        app.AdvanceFrames(1);
        other.StartManager();
        if (c.registered) {
            EXPECT_EQ(rig.network().TestDevices(), std::vector<std::string>{c.advertisingId});
        } else {
            EXPECT_EQ(rig.network().CountOf("SetTestDeviceAdvertisingIdentifiers"), 0);
        }
        // The installed runtime outlives the loop pass, so it is removed here. Otherwise the last
        // case would still find the id of an earlier one.
        AndroidRuntime::Install(nullptr);
        // Destruction needs a frame to complete. The next pass adds a new manager, which would
        // destroy itself if this one were still the instance.
        Destroy(object);
        app.AdvanceFrames(1);
    }
}

TEST_F(AdsFixture, TheFirstLoadsComeOnThreeConsecutiveFramesBannerInterstitialRewarded) {
    manager->StartManager();
    // Drops the calls of the start-up, so the lists below hold only what follows the
    // initialisation.
    network().ClearCalls();
    network().AnswerInitialized();
    // The answer alone starts nothing: the manager reacts on the next frame.
    EXPECT_TRUE(network().CallNames().empty());
    app.AdvanceFrames(1);
    EXPECT_EQ(network().CallNames(), (std::vector<std::string>{"SetBannerExtraParameter", "CreateBanner"}));
    EXPECT_EQ(network().BannerExtraParameter("adaptive_banner"), "true");
    // One format per frame: the banner has just gone out, the interstitial comes now, and the
    // rewarded ad has to wait one more.
    app.AdvanceFrames(1);
    EXPECT_EQ(network().CallNames().back(), "LoadInterstitial");
    EXPECT_EQ(network().CountOf("LoadRewardedAd"), 0);
    app.AdvanceFrames(1);
    EXPECT_EQ(network().CallNames().back(), "LoadRewardedAd");
    EXPECT_EQ(network().Calls().back().adUnitId, BuildSettings::kAdUnitRewarded);
    EXPECT_EQ(manager->state_banner, E_AdState::Loading);
    EXPECT_EQ(manager->state_interstitial, E_AdState::Loading);
    EXPECT_EQ(manager->state_rewarded, E_AdState::Loading);
}

TEST_F(AdsFixture, ANotificationFromTheNetworksThreadTakesEffectOnTheNextFrameOnly) {
    Initialize();
    // Even an answer given on the calling thread is deferred, so handlers run at the same point of
    // the frame whichever thread the network uses.
    for (const Thread thread : {Thread::Worker, Thread::Caller}) {
        // Set back by hand, because the first pass leaves the state at Ready and the second would
        // otherwise have no change to see.
        manager->state_interstitial = E_AdState::Loading;
        network().AnswerLoaded(AdFormat::Interstitial, thread);
        EXPECT_EQ(manager->state_interstitial, E_AdState::Loading);
        app.AdvanceFrames(1);
        EXPECT_EQ(manager->state_interstitial, E_AdState::Ready);
    }
}

// After each failed load the next load comes after the back-off: 2, 4, 8, 16, 32, 32 seconds; a
// successful load starts again at 2.
TEST_F(AdsFixture, FailedLoadsRetryAfterADoublingWaitCappedAt32Seconds) {
    Initialize();
    struct Case {
        AdFormat format;
        const char* loadCall;
        // A pointer to the manager's member, so that one loop can read the retry interval of each
        // format.
        float AdsManager::*interval;
    };
    for (const Case& c : {Case{AdFormat::Interstitial, "LoadInterstitial", &AdsManager::interval_retry_interstitial},
                          Case{AdFormat::Rewarded, "LoadRewardedAd", &AdsManager::interval_retry_rewarded},
                          Case{AdFormat::Banner, "CreateBanner", &AdsManager::interval_retry_banner}}) {
        SCOPED_TRACE(c.loadCall);
        std::vector<double> waits;
        for (int failure = 0; failure < 6; ++failure) {
            // Taken before the failure, so the wait below ends at the first new load. Its limit of
            // 40 seconds leaves room for the longest back-off of 32.
            const int loadsBefore = network().CountOf(c.loadCall);
            network().AnswerLoadFailed(c.format);
            // The failure takes effect on this frame, and the wait is measured from there.
            app.AdvanceFrames(1);
            const double failedAt = Time::timeAsDouble();
            ASSERT_TRUE(app.AdvanceUntil([&] { return network().CountOf(c.loadCall) > loadsBefore; }, 40.0));
            waits.push_back(Time::timeAsDouble() - failedAt);
        }
        const std::vector<double> expected = {2, 4, 8, 16, 32, 32};
        // The tolerance is two and a half frames of a sixtieth of a second, about 0.042 seconds,
        // because a retry can only start on a frame.
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 2.5 / 60.0) << "wait " << i;
        network().AnswerLoaded(c.format);
        app.AdvanceFrames(1);
        // The interval had grown to the cap of 32. One success brings it back to 2, and not merely
        // down a step.
        EXPECT_EQ(manager->*c.interval, 2.0f);
    }
}

TEST_F(AdsFixture, TwoFailuresAtOnceLoadOnceAndTheRewardedStateStaysNoneDuringTheWait) {
    Initialize();
    LogCapture log;
    network().AnswerLoadFailed(AdFormat::Interstitial);
    // Both failures schedule a retry. The first to fire loads and sets the state to Loading; the
    // second finds that state and cancels, so one load goes out and not two.
    network().AnswerLoadFailed(AdFormat::Interstitial);
    network().AnswerLoadFailed(AdFormat::Rewarded);
    app.AdvanceFrames(1);
    EXPECT_EQ(manager->state_interstitial, E_AdState::WaitingToFetch);
    // The formats differ during the wait: an interstitial has a state of its own for it, while a
    // rewarded ad goes back to None, and the cancel line below prints that state.
    EXPECT_EQ(manager->state_rewarded, E_AdState::None);
    // During the wait a rewarded show takes the cancel path without asking the network.
    int closed = 0;
    manager->ShowRewardedAd(E_RewardedAdType::undo, [&] { ++closed; });
    // The close continuation runs inside the call, with no frame in between, so a caller waiting
    // for the ad isn't left hanging.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains("[AdsManager][Rewarded][ShowRewardedAd] Cance showing Rewarded because True | undo | None"));
    // Just past the first back-off of 2 seconds. The doubled interval shows in the log line that
    // announces 4 for the next time.
    app.AdvanceSeconds(2.1);
    EXPECT_EQ(network().CountOf("LoadInterstitial"), 1);
    EXPECT_EQ(network().CountOf("LoadRewardedAd"), 1);
    EXPECT_TRUE(log.Contains("[AdsManager][Interstitial][RetryLoad] Cancel retry because interstitial state: Loading"));
    EXPECT_TRUE(log.Contains("[AdsManager][Interstitial][RetryLoad] Request New Interstitial now! Next time we'll wait 4"));
}

// ---- Rewarded ------------------------------------------------------------------------------------

class RewardOrder : public AdsFixture, public ::testing::WithParamInterface<bool> {};

// The network may report the reward before or after the close. The parameter picks the order, and
// the result has to be the same for both.
TEST_P(RewardOrder, BothContinuationsRunOnceAndTheUndoRewardIsPaid) {
    Initialize();
    ads.MakeRewardedReady(app);
    ASSERT_TRUE(manager->IsRewardedAdAvailable());
    const int undosBefore = data->playerProgress->UndoAmount();
    int closed = 0, earned = 0;
    std::vector<E_RewardedAdType> rewarded;
    // The handler only sees the type it is passed, so the comparison below proves that the event
    // was raised once and for the type that was requested.
    auto subscription = AdsManager::OnRewardedAdRewarded.Add([&](E_RewardedAdType t) { rewarded.push_back(t); });

    manager->ShowRewardedAd(E_RewardedAdType::undo, [&] { ++closed; }, [&] { ++earned; });
    EXPECT_EQ(network().CountOf("ShowRewardedAd"), 0);  // shown after the half-second delay
    ads.PlayRewarded(app, /*p_rewardFirst=*/GetParam());
    app.AdvanceFrames(3);

    EXPECT_EQ(network().CountOf("ShowRewardedAd"), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(rewarded, std::vector<E_RewardedAdType>{E_RewardedAdType::undo});
    EXPECT_EQ(manager->current_rewardType, E_RewardedAdType::None);
    EXPECT_GE(data->playerProgress->UndoAmount(), undosBefore + 4);
    // The closed ad asked for the next one.
    EXPECT_EQ(manager->state_rewarded, E_AdState::Loading);
    // The load is requested once even though both the reward and the close arrive for the same ad.
    EXPECT_EQ(network().CountOf("LoadRewardedAd"), 1);
}
// Bool() gives false and true: first the close comes before the reward, then the reward before the
// close.
INSTANTIATE_TEST_SUITE_P(RewardBeforeOrAfterHidden, RewardOrder, ::testing::Bool());

TEST_F(AdsCaseFixture, ARewardedAdThatCannotBeShownRunsTheCloseContinuationAndRaisesFailedToLoad) {
    struct Case {
        const char* name;
        bool initialise;
        E_RewardedAdType type;
        bool ready;
        bool expectCancelLine;
    };
    // Each case fails a different condition. The first two are turned away at the start and log
    // the cancel line. The third passes that check and fails only when the network says it has no
    // ad, so the line is absent.
    for (const Case& c : {Case{"type None", true, E_RewardedAdType::None, true, true},
                          Case{"not initialised", false, E_RewardedAdType::undo, true, true},
                          Case{"network not ready", true, E_RewardedAdType::addNewFlask, false, false}}) {
        SCOPED_TRACE(c.name);
        TestSupport::AdsTestRig rig;
        GameObject* object = GameObject::Create("Other");
        AdsManager& other = rig.AddManagers(*object);
        app.AdvanceFrames(1);
        if (c.initialise) {
            rig.Initialize(app);
            rig.MakeRewardedReady(app);
            rig.network().SetReady(AdFormat::Rewarded, c.ready);
        }
        // Forced to Ready in every case, so the state can't be the reason for the refusal. In the
        // third case it also contradicts the network, which is the point of that case.
        other.state_rewarded = E_AdState::Ready;
        LogCapture log;
        int closed = 0, earned = 0, failed = 0;
        auto subscription = AdsManager::OnRewardedAdFailedToLoad.Add([&] { ++failed; });
        other.ShowRewardedAd(c.type, [&] { ++closed; }, [&] { ++earned; });
        // Longer than the delay before a show, so an ad started in spite of the refusal would be
        // counted below.
        app.AdvanceSeconds(1.0);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(earned, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(rig.network().CountOf("ShowRewardedAd"), 0);
        EXPECT_EQ(log.Contains("[AdsManager][Rewarded][ShowRewardedAd] Cance showing Rewarded because"), c.expectCancelLine);
        Destroy(object);
        app.AdvanceFrames(1);
    }
}

TEST_F(AdsFixture, ARewardedDisplayFailureRunsTheCloseContinuationOnceAndPaysNothing) {
    Initialize();
    ads.MakeRewardedReady(app);
    int closed = 0, earned = 0;
    manager->ShowRewardedAd(E_RewardedAdType::addNewFlask, [&] { ++closed; }, [&] { ++earned; });
    // Past the half-second delay: the failure has to hit an ad that the manager already takes to
    // be on screen.
    app.AdvanceSeconds(0.6);
    EXPECT_EQ(manager->state_rewarded, E_AdState::Displaying);
    network().AnswerDisplayFailed(AdFormat::Rewarded);
    app.AdvanceFrames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 0);
    // A failed display counts as a used ad: the next load starts without the back-off that a
    // failed load brings.
    EXPECT_EQ(manager->state_rewarded, E_AdState::Loading);
}

// The refused load is made once the rewarded ad is gone, however it goes: without it no
// interstitial would load again for the rest of the session.
TEST_F(AdsFixture, NoInterstitialLoadStartsWhileARewardedAdIsDisplayingAndTheRefusedOneComesWhenItGoes) {
    Initialize();
    for (const bool displayFails : {false, true}) {
        SCOPED_TRACE(displayFails ? "display failed" : "closed");
        // Each pass uses up its rewarded ad, so a new one is made ready for the second.
        ads.MakeRewardedReady(app);
        manager->ShowRewardedAd(E_RewardedAdType::undo);
        app.AdvanceSeconds(0.6);
        ASSERT_EQ(manager->state_rewarded, E_AdState::Displaying);
        const int loadsBefore = network().CountOf("LoadInterstitial");
        LogCapture log;
        network().AnswerLoadFailed(AdFormat::Interstitial);
        // 40 seconds exceed the longest back-off of 32, so the retry has certainly come by now.
        // The unchanged count then means that it was refused and not that it is still waiting.
        app.AdvanceSeconds(40.0);  // the retry comes and is refused, and no other is pending
        EXPECT_EQ(network().CountOf("LoadInterstitial"), loadsBefore);
        EXPECT_TRUE(log.Contains("[AdsManager][Interstitial] Cancel loading because True | None"));
        if (displayFails) {
            network().AnswerDisplayFailed(AdFormat::Rewarded);
        } else {
            network().AnswerHidden(AdFormat::Rewarded);
        }
        app.AdvanceFrames(2);
        // Exactly one more: the refused request is remembered once and made when the rewarded ad
        // leaves, after a close as well as after a failed display.
        EXPECT_EQ(network().CountOf("LoadInterstitial"), loadsBefore + 1);
        EXPECT_EQ(manager->state_interstitial, E_AdState::Loading);
    }
}

// ---- Interstitial --------------------------------------------------------------------------------

TEST_F(AdsFixture, TheInterstitialContinuationRunsOnceWhenTheAdClosesOrFailsAndAtOnceWhenNothingIsReady) {
    Initialize();
    int ran = 0;
    manager->ShowInterstitialAd([&] { ++ran; }, "");
    EXPECT_EQ(ran, 1);  // nothing ready: at once
    // The continuation is optional, so an empty one must pass through the path where it would be
    // run at once.
    manager->ShowInterstitialAd({}, "");  // nothing at all
    EXPECT_EQ(network().CountOf("ShowInterstitial"), 0);

    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "hidden" : "display failed");
        ran = 0;
        ads.MakeInterstitialReady(app);
        manager->ShowInterstitialAd([&] { ++ran; }, "between_levels");
        // Just beyond the half-second delay, so the ad is on screen and the continuation is still
        // held back.
        app.AdvanceSeconds(0.55);
        EXPECT_EQ(manager->state_interstitial, E_AdState::Displaying);
        EXPECT_EQ(ran, 0);
        if (closes) network().AnswerHidden(AdFormat::Interstitial);
        else network().AnswerDisplayFailed(AdFormat::Interstitial);
        app.AdvanceFrames(2);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(manager->state_interstitial, E_AdState::Loading);
        // The stored continuation is emptied once used, so a later notification has nothing left
        // to run again.
        EXPECT_TRUE(manager->action_interstitial == nullptr);
    }
}

TEST_F(AdsFixture, AReadyStateTheNetworkNoLongerBacksRunsTheContinuationAndReloads) {
    Initialize();
    ads.MakeInterstitialReady(app);
    // The manager's state stays Ready while the network no longer has the ad. The manager asks the
    // network again when showing, so the game goes on at once and a new load replaces the lost ad.
    network().SetReady(AdFormat::Interstitial, false);
    int ran = 0;
    manager->ShowInterstitialAd([&] { ++ran; }, "");
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(network().CountOf("LoadInterstitial"), 1);
    EXPECT_EQ(manager->state_interstitial, E_AdState::Loading);
}

TEST_F(AdsFixture, ClearedCallbacksAreForgottenWithoutRunning) {
    Initialize();
    ads.MakeInterstitialReady(app);
    int ran = 0;
    manager->ShowInterstitialAd([&] { ++ran; }, "");
    app.AdvanceSeconds(0.55);
    // Cleared while the ad is on screen, so the close that follows finds nothing to run. This
    // suits a caller that goes away before its ad does.
    manager->ClearAdsCallbacks();
    network().AnswerHidden(AdFormat::Interstitial);
    app.AdvanceFrames(2);
    EXPECT_EQ(ran, 0);
}

// ---- Banner --------------------------------------------------------------------------------------

TEST_F(AdsFixture, APauseDuringAFullScreenAdDestroysTheShownBannerAndTheResumeBringsANewOne) {
    Initialize();
    ads.MakeBannerReady(app);
    manager->ShowBanner(true);
    ASSERT_EQ(manager->state_banner, E_AdState::Displaying);
    ads.MakeInterstitialReady(app);
    // The full-screen ad is what makes the difference: the same pause without one only hides the
    // banner, as the next test shows.
    manager->ShowInterstitialAd({}, "");
    app.AdvanceSeconds(0.55);
    ASSERT_EQ(manager->state_interstitial, E_AdState::Displaying);
    network().ClearCalls();

    // The pause is handled inside this call. The checks below follow without a frame in between,
    // since a paused app might not get another one.
    Application::NotifyPause(true);
    EXPECT_EQ(network().CallNames(), std::vector<std::string>{"DestroyBanner"});
    EXPECT_EQ(manager->state_banner, E_AdState::None);
    // Remembers across the pause that a banner was on screen. It makes the resume request a new
    // one, has that banner displayed as soon as it loads without another ShowBanner, and is
    // cleared then.
    EXPECT_TRUE(manager->_shouldRequestNewBannerAfterSoftClose);

    Application::NotifyPause(false);
    app.AdvanceFrames(1);
    EXPECT_EQ(network().CountOf("CreateBanner"), 1);
    EXPECT_EQ(manager->state_banner, E_AdState::Loading);
    network().AnswerLoaded(AdFormat::Banner);
    app.AdvanceFrames(1);
    EXPECT_EQ(manager->state_banner, E_AdState::Displaying);
    EXPECT_TRUE(network().BannerShown());
    EXPECT_FALSE(manager->_shouldRequestNewBannerAfterSoftClose);
}

TEST_F(AdsFixture, APauseWithNoAdOnScreenOnlyHidesTheBannerAndTheResumeShowsIt) {
    Initialize();
    ads.MakeBannerReady(app);
    manager->ShowBanner(true);
    Application::NotifyPause(true);
    // The banner is kept and only leaves the screen, so its state goes back to Ready and the
    // resume can show it without a new load.
    EXPECT_EQ(manager->state_banner, E_AdState::Ready);
    EXPECT_FALSE(network().BannerShown());
    EXPECT_EQ(network().CountOf("DestroyBanner"), 0);
    Application::NotifyPause(false);
    app.AdvanceFrames(1);
    EXPECT_EQ(manager->state_banner, E_AdState::Displaying);
    EXPECT_TRUE(network().BannerShown());
}

TEST_F(AdsFixture, HidingWhileLoadingMarksTheBannerReadyAndALaterFailureRetries) {
    LogCapture log;
    manager->RequestBannerAd();
    EXPECT_EQ(network().CountOf("CreateBanner"), 0);  // not initialised: nothing, silently
    EXPECT_FALSE(log.Contains("[AdsManager][Banner]"));
    Initialize();
    // Hiding marks the banner Ready although its load is still open. The failure that arrives
    // afterwards must therefore be accepted from Ready too, or no retry would follow.
    manager->ShowBanner(false);
    EXPECT_EQ(manager->state_banner, E_AdState::Ready);
    network().AnswerLoadFailed(AdFormat::Banner);
    app.AdvanceFrames(1);
    EXPECT_EQ(manager->state_banner, E_AdState::WaitingToFetch);
    app.AdvanceSeconds(2.1);
    EXPECT_EQ(network().CountOf("CreateBanner"), 1);
}

TEST_F(AdsFixture, EachBannerHandlerIsSubscribedOnceHoweverOftenTheBannerIsRecreated) {
    Initialize();
    // Every request can create the banner anew, but the handlers belong to the network's events
    // and not to one banner. Subscribed again each time, they would handle a single load or
    // payment several times.
    for (int i = 0; i < 3; ++i) manager->RequestBannerAd();
    EXPECT_EQ(network().Banner.OnAdLoaded.HandlerCount(), 1u);
    EXPECT_EQ(network().Banner.OnAdRevenuePaid.HandlerCount(), 1u);
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST_F(AdsFixture, ASecondManagerDestroysItselfAndLeavesTheFirstAlone) {
    Initialize();
    ads.MakeRewardedReady(app);
    auto* second = GameObject::Create("Second")->AddComponent<AdsManager>();
    // The raw pointer dangles once the second manager has destroyed itself. The handle can still
    // be asked and then tests false.
    const Handle<AdsManager> secondHandle(second);
    app.AdvanceFrames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(AdsManager::Instance, manager);
    EXPECT_TRUE(manager->IsRewardedAdAvailable());
    // Still one handler: the second manager neither added its own nor took away the first one's on
    // its way out.
    EXPECT_EQ(network().Rewarded.OnAdLoaded.HandlerCount(), 1u);
}

TEST_F(AdsFixture, DestructionUnsubscribesAndLateNotificationsAreSkipped) {
    Initialize();
    network().AnswerLoaded(AdFormat::Rewarded);  // queued, not yet applied
    Destroy(&manager->gameObject());
    app.AdvanceFrames(2);
    EXPECT_EQ(AdsManager::Instance, nullptr);
    // The network outlives the manager, so a handler left behind would be called on a destroyed
    // object. The load queued above tests the other half: it is already under way when its manager
    // goes.
    EXPECT_EQ(network().Rewarded.OnAdLoaded.HandlerCount(), 0u);
    EXPECT_EQ(network().Interstitial.OnAdHidden.HandlerCount(), 0u);
    EXPECT_EQ(network().Banner.OnAdLoaded.HandlerCount(), 0u);
    EXPECT_EQ(network().OnSdkInitialized.HandlerCount(), 0u);
}

TEST_F(AdsFixture, TheFormatEventsWriteTheirCrashReportStatusKeys) {
    auto local = std::make_unique<LocalAnalyticsSdk>();
    // Kept before the move so that the keys can be read from the installed SDK at the end.
    LocalAnalyticsSdk& sdk = *local;
    AnalyticsSdk::Install(std::move(local));
    // Switched on before the manager initialises, so the statuses written from the first event on
    // are recorded.
    sdk.SetCrashCollectionEnabled(true);
    Initialize();
    ads.MakeInterstitialReady(app);
    network().AnswerLoadFailed(AdFormat::Banner);
    ads.MakeRewardedReady(app);
    manager->ShowRewardedAd(E_RewardedAdType::undo);
    ads.PlayRewarded(app);
    const auto keys = sdk.CustomKeys();
    // Each format keeps a key of its own that holds its latest event, so the failed banner and the
    // closed rewarded ad leave the interstitial's entry as it was.
    EXPECT_EQ(keys.at("interstitial_ad_status"), "loaded_and_ready");
    EXPECT_EQ(keys.at("banner_ad_status"), "failed_on_load");
    EXPECT_EQ(keys.at("rewarded_ad_status"), "ad_closed");
    EXPECT_EQ(keys.at("player_ad_status"), "rewarded_closed");
}

TEST_F(AdsFixture, TheMediationDebuggerOpensOnlyOnceInitialised) {
    // Ignored rather than postponed: after the initialisation the count is 1, from the second
    // request alone.
    manager->ShowMediationDebugger();
    EXPECT_EQ(network().CountOf("ShowMediationDebugger"), 0);
    Initialize();
    manager->ShowMediationDebugger();
    EXPECT_EQ(network().CountOf("ShowMediationDebugger"), 1);
}

// A second show during the first one's half-second delay would overwrite the first caller's
// continuation: it is refused, so that each continuation still runs exactly once.
TEST_F(AdsFixture, ASecondShowBeforeTheFirstIsOnScreenIsRefusedAndEachContinuationRunsOnce) {
    Initialize();
    ads.MakeRewardedReady(app);
    ads.MakeInterstitialReady(app);
    int firstRewarded = 0, secondRewarded = 0, firstInterstitial = 0, secondInterstitial = 0;
    manager->ShowRewardedAd(E_RewardedAdType::undo, [&] { ++firstRewarded; });
    // The refused caller's continuation runs at once, while the one stored for the first caller
    // stays untouched until its ad closes.
    manager->ShowRewardedAd(E_RewardedAdType::addNewFlask, [&] { ++secondRewarded; });
    EXPECT_EQ(secondRewarded, 1);
    // Refused as it stands: no load is asked for over the ad about to be shown.
    EXPECT_EQ(network().CountOf("LoadRewardedAd"), 0);
    EXPECT_EQ(manager->state_rewarded, E_AdState::Ready);
    // The first show goes on as planned despite the refusal, and its ad is on screen after the
    // delay plus a margin of 0.1 seconds.
    app.AdvanceSeconds(AdsManager::SHOW_DELAY + 0.1);
    EXPECT_EQ(manager->state_rewarded, E_AdState::Displaying);
    manager->ShowRewardedAd(E_RewardedAdType::undo, [&] { ++secondRewarded; });  // and while it is on screen
    EXPECT_EQ(secondRewarded, 2);
    EXPECT_EQ(network().CountOf("LoadRewardedAd"), 0);
    EXPECT_EQ(manager->state_rewarded, E_AdState::Displaying);
    ads.PlayRewarded(app);
    // One run for the first caller, against two for the refused ones: the single close reached
    // only the continuation that belonged to the displayed ad.
    EXPECT_EQ(firstRewarded, 1);
    EXPECT_EQ(network().CountOf("ShowRewardedAd"), 1);

    manager->ShowInterstitialAd([&] { ++firstInterstitial; }, "");
    // The same rule for interstitials: the second caller continues at once, the first when the ad
    // is hidden, and the network is asked to show one ad only.
    manager->ShowInterstitialAd([&] { ++secondInterstitial; }, "");
    EXPECT_EQ(secondInterstitial, 1);
    app.AdvanceSeconds(0.6);
    network().AnswerHidden(AdFormat::Interstitial);
    app.AdvanceFrames(2);
    EXPECT_EQ(firstInterstitial, 1);
    EXPECT_EQ(network().CountOf("ShowInterstitial"), 1);
}
