// The desktop's ad network: a stand-in for an ad-mediation SDK and the networks behind it that
// does the whole job of one, so that the game's ad code runs for real without a phone.
//
// What it simulates:
// - start-up: the SDK key is checked for its form (86 letters, digits or "_"; a bad key is logged),
//   consent flags and test devices are kept (ads on a test device are marked as test ads), and
//   the initialised notification comes after a start-up latency, on the main thread;
// - loads of interstitial, rewarded and banner ads answered after a latency drawn from a range
//   (hundreds of milliseconds to a few seconds), filled with the configured probability: an
//   unfilled load fails with NoFill, so the game's retry back-off really runs; a load of a unit
//   already loading is ignored, as networks do;
// - full-screen ads: a show of a ready ad opens a card (AdDisplay) with a countdown and then a
//   close control; a rewarded ad can be closed early and then pays nothing; opening the card
//   pauses the app and closing it resumes it, as another activity covering the game does on a
//   phone; the impression's revenue is paid once the card is up; reward and hidden notifications
//   come in either order, at random; a show of an ad that is not ready, or while another card is
//   up, fails to display;
// - banners: created hidden at the bottom centre, shown and hidden on request, refreshed every
//   refresh interval while shown (each refresh pays an impression; a refresh that is not filled
//   keeps the current creative, silently); destroyed on request;
// - revenue per impression drawn from a configurable range per format;
// - the mediation debugger writes the integration's state to the log.
// On the virtual clock (headless runs and tests) the clock moves only with Tick, and cards close
// themselves when their countdown has run out (autoClose), so unattended runs go through real ads.
//
// Threads: every per-format notification is raised on the network's own worker thread, never the
// main thread; the initialised notification and the pause/resume notifications come from Tick, on
// the main thread. Operations are called on the main thread.
//
// What a real SDK adds that this does not: real creatives (video, playables, HTML), auctions and
// waterfalls across several networks, consent dialogs, frequency capping, ad unit configuration
// from a server, click-through to a store, and its own native views.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/Random.h"
#include "Platform/Sdk/AdDisplay.h"
#include "Platform/Sdk/AdMediationSdk.h"

namespace Platform {

class SimulatedAdNetwork final : public AdMediationSdk, public AdDisplay {
public:
    enum class Clock { Real, Virtual };

    struct RevenueRange {
        double min = 0.0;
        double max = 0.0;
    };

    struct Options {
        double fillRate = 0.85;          // probability that a load is filled
        double minLatency = 0.3;         // seconds, for start-up and loads
        double maxLatency = 2.5;
        RevenueRange bannerRevenue{0.0002, 0.002};
        RevenueRange interstitialRevenue{0.004, 0.03};
        RevenueRange rewardedRevenue{0.008, 0.05};
        double interstitialCountdown = 5.0;  // seconds before the close control appears
        double rewardedCountdown = 10.0;     // seconds before the reward is earned
        double bannerRefresh = 30.0;
        Clock clock = Clock::Real;
        bool autoClose = false;  // cards close themselves once their countdown has run out
        std::int32_t seed = 0;
    };

    explicit SimulatedAdNetwork(Options options);
    ~SimulatedAdNetwork() override;

    // "sim" or "sim:FILL" with FILL a fill rate in [0, 1]; nullopt for anything else.
    static std::optional<double> ParseFillRate(std::string_view option);

    const Options& options() const { return _options; }

    // ---- AdMediationSdk ---------------------------------------------------------------------
    void SetSdkKey(std::string_view key) override;
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) override;
    void SetHasUserConsent(bool consent) override;
    void SetIsAgeRestrictedUser(bool restricted) override;
    void SetDoNotSell(bool doNotSell) override;
    void InitializeSdk(std::vector<std::string> adUnitIds) override;
    bool IsInitialized() const override;
    void ShowMediationDebugger() override;
    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement, std::string_view customData) override;
    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId, std::string_view placement, std::string_view customData) override;
    void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) override;
    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;
    void DestroyBanner(std::string_view adUnitId) override;
    AdDisplay* Display() override { return this; }

    // ---- AdDisplay ------------------------------------------------------------------------------
    void Tick(double unscaledSeconds) override;
    std::optional<AdCardView> ShownCard() const override;
    std::optional<BannerView> ShownBanner() const override;
    bool PressClose() override;

    // The worker thread's id (tests check where notifications come from).
    std::thread::id WorkerThreadId() const { return _worker.get_id(); }
    // Notifications still to be delivered by the worker, and of those the ones already due (or
    // being delivered): tests on the virtual clock wait for the latter to reach 0.
    std::size_t PendingNotifications() const;
    std::size_t DueNotifications() const;

private:
    struct Creative {
        std::string networkName;
        std::string name;
        int index = 0;
    };
    struct FullScreenSlot {
        std::string adUnitId;
        bool loading = false;
        bool ready = false;
        Creative creative;
        std::uint64_t generation = 0;
    };
    struct OpenCard {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        Creative creative;
        double openedAt = 0.0;
        double countdown = 0.0;
        bool pauseSent = false;
    };
    struct BannerSlot {
        std::string adUnitId;
        bool created = false;
        bool loaded = false;
        bool visible = false;
        bool paidForCreative = false;
        bool refreshing = false;
        double nextRefreshAt = 0.0;
        Creative creative;
        BannerPosition position = BannerPosition::BottomCenter;
        std::map<std::string, std::string, std::less<>> parameters;
        std::uint64_t generation = 0;
    };
    struct Task {
        double due = 0.0;
        std::uint64_t order = 0;
        std::function<void()> run;
    };

    double NowLocked() const;
    double LatencyLocked();
    Creative PickCreativeLocked();
    double RevenueLocked(AdFormat format);
    AdInfo InfoLocked(AdFormat format, const std::string& adUnitId, const Creative& creative, double revenue) const;
    // Runs `task` on the worker after `delay` seconds of the network's clock.
    void PostLocked(double delay, std::function<void()> task);
    void PostOnMainLocked(double delay, std::function<void()> task);
    void LoadFullScreen(AdFormat format, std::string_view adUnitId);
    void ShowFullScreen(AdFormat format, std::string_view adUnitId);
    void LoadBannerLocked(bool refresh);
    void PayBannerLocked();
    void CloseCard(bool byPlayer);
    FullScreenSlot& SlotLocked(AdFormat format);
    const FullScreenSlot& SlotLocked(AdFormat format) const;
    void WorkerLoop();

    const Options _options;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    Random _random;
    std::vector<Task> _workerTasks;  // a heap on (due, order)
    std::vector<Task> _mainTasks;
    std::uint64_t _taskOrder = 0;
    bool _stopping = false;
    int _delivering = 0;
    double _virtualNow = 0.0;
    std::chrono::steady_clock::time_point _realStart;

    std::string _sdkKey;
    std::vector<std::string> _testDevices;
    bool _consent = false;
    bool _ageRestricted = false;
    bool _doNotSell = false;
    bool _initializeRequested = false;
    bool _initialized = false;
    FullScreenSlot _interstitial;
    FullScreenSlot _rewarded;
    std::optional<OpenCard> _card;
    BannerSlot _banner;

    std::thread _worker;  // last: starts after everything it reads exists
};

}  // namespace Platform
