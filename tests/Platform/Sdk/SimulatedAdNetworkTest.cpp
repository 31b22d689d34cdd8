/*
 * Drives a simulated ad network on a virtual clock and checks its notifications, payments, pauses
 * and the ad on show. A test calls Make with its options, then Initialise, then requests ads and
 * lets time pass with Run. Ad notifications arrive on the network's worker thread and are recorded
 * under a mutex; Run waits for the due ones after each tick, which makes results repeatable. Times
 * are chosen outside the range of possible latencies, so the exact latency does not matter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"
#include "Support/LogCapture.h"

using namespace Platform;

namespace {

// A network on the virtual clock, driven in steps of a frame, recording what it notifies and on
// which thread.
struct SimulatedNetworkFixture : ::testing::Test {
    // Optional because each test builds the network from its own options, and TearDown has to end
    // it early.
    std::optional<SimulatedAdNetwork> network;
    // Carries on from one Run to the next, so the clock never jumps back within a test.
    double now = 0.0;
    std::mutex mutex;
    std::vector<std::string> notes;
    std::vector<std::thread::id> threads;
    std::vector<double> revenues;
    std::vector<bool> pauses;
    EventSubscription pauseSubscription;

    // Call it once, before anything else: it builds the network and subscribes the recorders, and
    // a notification sent before that would be missed.
    void Make(SimulatedAdNetwork::Options options) {
        // Overrides whatever the caller chose, since Run works by ticking the virtual clock.
        options.clock = SimulatedAdNetwork::Clock::Virtual;
        network.emplace(options);
        // Copied into each handler and run on the thread that notifies. A revenue of -1 marks a
        // note that is no payment, so revenues holds payments alone, even one of 0.
        auto note = [this](std::string text, double revenue = -1) {
            std::lock_guard lock(mutex);
            notes.push_back(std::move(text));
            threads.push_back(std::this_thread::get_id());
            if (revenue >= 0) revenues.push_back(revenue);
        };
        network->Interstitial.OnAdLoaded.Add([note](const std::string&, const AdInfo&) { note("interstitial loaded"); });
        network->Interstitial.OnAdLoadFailed.Add([note](const std::string&, const AdErrorInfo& e) {
            note("interstitial failed " + std::string(EnumName(e.code)));
        });
        network->Interstitial.OnAdDisplayFailed.Add([note](const std::string&, const AdErrorInfo& e, const AdInfo&) {
            note("interstitial display failed " + std::string(EnumName(e.code)));
        });
        network->Interstitial.OnAdHidden.Add([note](const std::string&, const AdInfo&) { note("interstitial hidden"); });
        network->Interstitial.OnAdRevenuePaid.Add([note](const std::string&, const AdInfo& i) { note("interstitial paid", i.revenue); });
        network->Rewarded.OnAdLoaded.Add([note](const std::string&, const AdInfo&) { note("rewarded loaded"); });
        network->Rewarded.OnAdHidden.Add([note](const std::string&, const AdInfo&) { note("rewarded hidden"); });
        network->Rewarded.OnAdReceivedReward.Add([note](const std::string&, const AdReward&, const AdInfo&) { note("rewarded reward"); });
        network->Banner.OnAdLoaded.Add([note](const std::string&, const AdInfo&) { note("banner loaded"); });
        network->Banner.OnAdRevenuePaid.Add([note](const std::string&, const AdInfo& i) { note("banner paid", i.revenue); });
        pauseSubscription = Application::OnApplicationPause.Add([this](bool paused) { pauses.push_back(paused); });
    }
    void TearDown() override {
        // As the first member, network would be destroyed last, after the mutex and lists its
        // handlers write to. It is ended here while they still exist.
        network.reset();
        // Leaves the application unpaused for the next test, even if this one stopped with an ad
        // on show.
        Application::NotifyPause(false);
    }
    // Advances the virtual clock frame by frame and lets the worker deliver what fell due.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the product
        // falls just short of a whole number.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            now += 1.0 / 60.0;
            network->Tick(now);
            // Waiting on every frame keeps the worker in step with the clock, so a note is
            // recorded in the frame in which it falls due.
            WaitForWorker();
        }
    }
    // Waits for notifications already due, not for those still ahead on the virtual clock, which
    // would never come without a further Tick.
    void WaitForWorker() {
        while (network->DueNotifications() > 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    // Returns a copy made under the lock, so a test can compare or walk it while the worker adds
    // more.
    std::vector<std::string> Notes() {
        std::lock_guard lock(mutex);
        return notes;
    }
    void Initialise() {
        network->InitializeSdk({});
        // Three seconds have to cover the start-up latency of whichever options the test chose. A
        // failed assertion here leaves this helper but not the calling test.
        Run(3.0);
        ASSERT_TRUE(network->IsInitialized());
    }
};

}  // namespace

TEST(SimulatedAdNetworkOptions, TheAdsOptionReadsAFillRateBetweenZeroAndOne) {
    EXPECT_EQ(SimulatedAdNetwork::ParseFillRate("sim"), SimulatedAdNetwork::Options{}.fillRate);
    // A rate of zero is a valid answer, distinct from the empty result given for text that cannot
    // be read.
    EXPECT_EQ(SimulatedAdNetwork::ParseFillRate("sim:0"), 0.0);
    EXPECT_EQ(SimulatedAdNetwork::ParseFillRate("sim:0.5"), 0.5);
    EXPECT_EQ(SimulatedAdNetwork::ParseFillRate("sim:1"), 1.0);
    // The list covers a missing number, values out of range, words and near misses of the prefix.
    // NaN needs its own care, as it is neither below 0 nor above 1.
    for (const char* bad : {"sim:", "sim:1.5", "sim:-0.1", "sim:half", "simulated", "off", "sim:nan"}) {
        EXPECT_FALSE(SimulatedAdNetwork::ParseFillRate(bad)) << bad;
    }
}

TEST_F(SimulatedNetworkFixture, StartUpAnswersOnTheMainThreadAndLoadsOnTheWorkerAfterTheirLatency) {
    SimulatedAdNetwork::Options options;
    options.fillRate = 1.0;
    options.minLatency = 0.5;
    options.maxLatency = 1.0;
    Make(options);
    std::thread::id initialisedOn;
    network->OnSdkInitialized.Add([&](const SdkConfiguration&) { initialisedOn = std::this_thread::get_id(); });
    network->InitializeSdk({});
    // Latency lies between 0.5 and 1.0 s. At 0.45 s nothing can have happened yet, and at 1.05 s
    // it must have; the load below is bracketed in the same way.
    Run(0.45);
    EXPECT_FALSE(network->IsInitialized());
    Run(0.6);
    EXPECT_TRUE(network->IsInitialized());
    EXPECT_EQ(initialisedOn, std::this_thread::get_id());

    network->LoadInterstitial("unit");
    network->LoadInterstitial("unit");  // already loading: ignored
    Run(0.45);
    EXPECT_TRUE(Notes().empty());
    Run(0.6);
    // One note for two requests shows that the second was ignored.
    EXPECT_EQ(Notes(), std::vector<std::string>{"interstitial loaded"});
    EXPECT_TRUE(network->IsInterstitialReady("unit"));
    // Start-up is not recorded in threads, so the list holds the load notification, which belongs
    // to the worker, unlike the start-up callback above.
    for (const auto& thread : threads) {
        EXPECT_EQ(thread, network->WorkerThreadId());
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(SimulatedNetworkFixture, WithoutFillEveryLoadFailsWithNoFill) {
    SimulatedAdNetwork::Options options;
    options.fillRate = 0.0;
    Make(options);
    network->LoadInterstitial("unit");  // before start-up: refused
    Run(0.2);
    Initialise();
    // Loads run one after another with time to fail in between, since a request made during a load
    // is ignored. With the early refusal that gives four notes.
    for (int i = 0; i < 3; ++i) {
        network->LoadInterstitial("unit");
        Run(3.0);
    }
    EXPECT_EQ(Notes(), (std::vector<std::string>{"interstitial failed SdkNotInitialized", "interstitial failed NoFill",
                                                 "interstitial failed NoFill", "interstitial failed NoFill"}));
    EXPECT_FALSE(network->IsInterstitialReady("unit"));
}

TEST_F(SimulatedNetworkFixture, AShownInterstitialPausesTheAppPaysAndClosesOnlyAfterItsCountdown) {
    SimulatedAdNetwork::Options options;
    options.fillRate = 1.0;
    options.interstitialCountdown = 5.0;
    options.interstitialRevenue = {0.01, 0.02};
    Make(options);
    Initialise();
    network->ShowInterstitial("unit", "", "");  // nothing loaded
    Run(0.2);
    EXPECT_EQ(Notes().back(), "interstitial display failed FullscreenAdNotReady");

    network->LoadInterstitial("unit");
    Run(3.0);
    // Capturing starts after the failed attempt and the load, so the lines counted below belong to
    // this one show.
    LogCapture log;
    network->ShowInterstitial("unit", "", "");
    EXPECT_FALSE(network->IsInterstitialReady("unit"));  // a shown ad is used up
    Run(0.5);
    EXPECT_EQ(pauses, std::vector<bool>{true});
    ASSERT_TRUE(network->ShownCard());
    EXPECT_FALSE(network->ShownCard()->closable);
    EXPECT_FALSE(network->PressClose());
    // The payment comes with the show and does not wait for the close.
    ASSERT_EQ(revenues.size(), 1u);
    EXPECT_GE(revenues[0], 0.01);
    EXPECT_LE(revenues[0], 0.02);
    // The network's own account, which unattended runs reconcile with the game's registry: one
    // line for the show, one for the payment, its revenue exactly the one paid.
    EXPECT_TRUE(log.Contains("[SimulatedAdNetwork] Shown Interstitial of " + network->ShownCard()->networkName));
    std::vector<std::string> paid;
    for (const std::string& line : log.Lines(LogType::Info)) {
        if (line.starts_with("[SimulatedAdNetwork] Paid Interstitial impression of ")) paid.push_back(line);
    }
    ASSERT_EQ(paid.size(), 1u);
    // The text "revenue " is 8 characters long, so the number starts there. Exact equality
    // requires the log to print enough digits to read the same double back.
    EXPECT_EQ(std::stod(paid[0].substr(paid[0].rfind("revenue ") + 8)), revenues[0]);

    // Brings the time since the show to 5.5 s, past the countdown of 5.
    Run(5.0);
    EXPECT_TRUE(network->ShownCard()->closable);
    EXPECT_TRUE(network->PressClose());
    // The pause is lifted by the close itself, with no tick between; the hidden notification needs
    // the half second below.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    Run(0.5);
    EXPECT_EQ(Notes().back(), "interstitial hidden");
    EXPECT_FALSE(network->ShownCard());
}

TEST_F(SimulatedNetworkFixture, ARewardedAdPaysOnlyWhenClosedAfterItsCountdownAndCanCloseItselfHeadless) {
    SimulatedAdNetwork::Options options;
    options.fillRate = 1.0;
    options.rewardedCountdown = 4.0;
    options.autoClose = true;
    Make(options);
    Initialise();

    network->LoadRewardedAd("unit");
    Run(3.0);
    network->ShowRewardedAd("unit", "", "");
    Run(1.0);
    ASSERT_TRUE(network->ShownCard());
    // One second into a countdown of 4. A rewarded ad may be closed at this point, unlike an
    // interstitial, but it then pays no reward.
    EXPECT_TRUE(network->ShownCard()->closable);  // early, for nothing
    EXPECT_TRUE(network->PressClose());
    Run(0.5);
    auto notes = Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "rewarded reward"), 0);
    EXPECT_EQ(notes.back(), "rewarded hidden");

    network->LoadRewardedAd("unit");
    Run(3.0);
    network->ShowRewardedAd("unit", "", "");
    Run(5.0);  // the countdown runs out and the card closes by itself
    EXPECT_FALSE(network->ShownCard());
    notes = Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "rewarded reward"), 1);
    // The notes add up over the whole test: two ads were hidden, and the one that ran its full
    // countdown gave the reward.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "rewarded hidden"), 2);
}

TEST_F(SimulatedNetworkFixture, ABannerIsCreatedHiddenPaysWhenShownAndRefreshesWhileShown) {
    SimulatedAdNetwork::Options options;
    options.fillRate = 1.0;
    options.bannerRefresh = 10.0;
    Make(options);
    Initialise();
    network->SetBannerExtraParameter("banner", "adaptive_banner", "true");
    network->CreateBanner("banner", BannerPosition::BottomCenter);
    Run(3.0);
    // Loading neither shows the banner nor pays for it.
    EXPECT_EQ(Notes(), std::vector<std::string>{"banner loaded"});
    EXPECT_FALSE(network->ShownBanner());
    network->ShowBanner("banner");
    Run(0.5);
    ASSERT_TRUE(network->ShownBanner());
    EXPECT_TRUE(network->ShownBanner()->adaptive);
    EXPECT_EQ(revenues.size(), 1u);
    // 13.5 s after the show: past the refresh at 10 s, with time left for the new ad to load, and
    // short of a second one at 20 s.
    Run(13.0);
    EXPECT_EQ(revenues.size(), 2u);  // one refresh
    network->HideBanner("banner");
    // Hiding takes effect at once, without a tick.
    EXPECT_FALSE(network->ShownBanner());
    network->DestroyBanner("banner");
    // Showing a destroyed banner brings nothing back.
    network->ShowBanner("banner");
    EXPECT_FALSE(network->ShownBanner());
}
