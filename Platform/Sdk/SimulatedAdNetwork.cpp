/*
 * Simulates an ad network with random fills, creatives and revenue, without any real ads. Requests
 * change state under _mutex and post delayed tasks: a worker thread runs the ad notifications,
 * while Tick runs the initialisation callback on its caller's thread. Tick also moves the virtual
 * clock, reports the pause for an open card, closes it automatically if asked, and refreshes the
 * banner. Methods ending in Locked expect the caller to hold _mutex; events are raised with it
 * released, so handlers can call back in. Loads succeed only after InitializeSdk's task has run in
 * a Tick.
 */
#include "Platform/Sdk/SimulatedAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Application.h"

namespace Platform {
namespace {

constexpr const char* kNetworks[] = {"Simulated Exchange", "Sample Bidder", "Demo Mediation Partner"};
constexpr const char* kCreatives[] = {"Moonlit Tea",     "Pocket Garden", "Paper Boats",
                                      "Starfruit Soda",  "Quiet Lanterns", "Copper Kettle Co.",
                                      "Harbour Bicycles", "Little Observatory"};
constexpr double kRevenueDelay = 0.3;   // after the card is up
constexpr double kCloseGap = 0.08;      // between the hidden and reward notifications
// Failures are posted with this delay instead of being raised inside the request, so the caller
// has returned from its locked section first. The repeated "loaded" notice for a ready ad uses it
// too.
constexpr double kFailDelay = 0.05;
// Extra time past the countdown before Tick closes a card by itself.
constexpr double kAutoCloseGrace = 0.25;

// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool WellFormedKey(std::string_view key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
           });
}

// The network's own account of what it paid, one line per impression, the revenue in full
// precision: unattended runs reconcile it with what the game registered.
void LogImpressionPaid(AdFormat format, const AdInfo& paid) {
    // Seventeen significant digits are enough to read back the same double, and the longest such
    // text, about 24 characters, fits the buffer.
    char revenue[32];
    std::snprintf(revenue, sizeof revenue, "%.17g", paid.revenue);
    Log::Info(Format("[SimulatedAdNetwork] Paid {0} impression of {1}: revenue {2}", EnumName(format), paid.networkName,
                     std::string(revenue)));
}

// Reversed on purpose: the standard heap functions keep the largest element in front, so "later"
// as "smaller" puts the earliest task there. Equal due times fall back to the posting number, so
// tasks due at 2.0 with orders 7 and 8 run as 7, then 8.
bool TaskLater(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(Options options)
    : _options(std::move(options)), _random(_options.seed), _realStart(std::chrono::steady_clock::now()) {
    // Started in the body, once the members are initialised, because the loop uses the mutex, the
    // queue and the clock at once.
    _worker = std::thread([this] { WorkerLoop(); });
}

// Setting the flag under the lock keeps the worker from testing it and then sleeping through the
// wake-up. A task already running is finished before join returns; tasks still queued are dropped
// without a notification.
SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

// Accepts "sim" for the default rate or "sim:" and a number from 0 to 1. "sim:0.35" gives 0.35,
// while "sim:", "sim:0.5x" and "sim:1.5" give nullopt.
std::optional<double> SimulatedAdNetwork::ParseFillRate(std::string_view option) {
    if (option == "sim") return Options{}.fillRate;
    if (!StartsWith(option, "sim:")) return std::nullopt;
    const std::string number(option.substr(4));
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    const double fill = std::strtod(number.c_str(), &end);
    // The end pointer must reach the end of the text, which rejects trailing characters. The range
    // test is written as a negation so that NaN, for which both comparisons are false, is refused
    // as well.
    if (end != number.c_str() + number.size() || !(fill >= 0.0 && fill <= 1.0)) return std::nullopt;
    return fill;
}

// ---- Clock and scheduling ---------------------------------------------------------------------------

double SimulatedAdNetwork::NowLocked() const {
    // Virtual time stands still between Ticks; real time is counted in seconds from construction.
    if (_options.clock == Clock::Virtual) return _virtualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _realStart).count();
}

// Takes the two bounds in either order. With 0.2 and 1.0, a draw of 0.5 gives 0.2 + 0.8 * 0.5 =
// 0.6 seconds.
double SimulatedAdNetwork::LatencyLocked() {
    const double low = std::min(_options.minLatency, _options.maxLatency);
    const double high = std::max(_options.minLatency, _options.maxLatency);
    return low + (high - low) * static_cast<double>(_random.Value());
}

// Queues a task for the worker thread. The wake-up is needed even when the queue was not empty,
// because the new task may be due before the one the worker is waiting for.
void SimulatedAdNetwork::PostLocked(double delay, std::function<void()> task) {
    _workerTasks.push_back({NowLocked() + delay, ++_taskOrder, std::move(task)});
    std::push_heap(_workerTasks.begin(), _workerTasks.end(), [](const Task& a, const Task& b) { return TaskLater(a, b); });
    _wake.notify_all();
}

// Queues a task for the thread that calls Tick. No heap or wake-up is needed, since Tick sorts
// this list itself.
void SimulatedAdNetwork::PostOnMainLocked(double delay, std::function<void()> task) {
    _mainTasks.push_back({NowLocked() + delay, ++_taskOrder, std::move(task)});
}

// Counts the worker's queue, including tasks not yet due, but neither the one being delivered nor
// the tasks waiting for Tick.
std::size_t SimulatedAdNetwork::PendingNotifications() const {
    std::lock_guard lock(_mutex);
    return _workerTasks.size();
}

std::size_t SimulatedAdNetwork::DueNotifications() const {
    std::lock_guard lock(_mutex);
    const double now = NowLocked();
    // Starts from the task in progress, so a zero result means that no due notification is waiting
    // and none is still in its handler.
    std::size_t due = static_cast<std::size_t>(_delivering);
    for (const Task& task : _workerTasks) due += task.due <= now ? 1 : 0;
    return due;
}

void SimulatedAdNetwork::WorkerLoop() {
    auto later = [](const Task& a, const Task& b) { return TaskLater(a, b); };
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_workerTasks.empty()) {
            // Every wait is followed by continue, so a wake-up for stopping, for an earlier task
            // or for no reason at all leads to a fresh look at the state.
            _wake.wait(lock);
            continue;
        }
        const double due = _workerTasks.front().due;
        const double now = NowLocked();
        if (due > now) {
            // On the real clock the wait can end by itself when the task falls due. Virtual time
            // moves only in Tick, which notifies, so a timeout would be useless there.
            if (_options.clock == Clock::Real) {
                _wake.wait_for(lock, std::chrono::duration<double>(due - now));
            } else {
                _wake.wait(lock);
            }
            continue;
        }
        // pop_heap moves the earliest task to the back, from where it can be taken out.
        std::pop_heap(_workerTasks.begin(), _workerTasks.end(), later);
        Task task = std::move(_workerTasks.back());
        _workerTasks.pop_back();
        // Raised under the same lock as the removal, so DueNotifications cannot catch the task
        // between the two counts.
        ++_delivering;
        // Tasks lock _mutex themselves and their handlers may call this object, so they must run
        // with it released.
        lock.unlock();
        try {
            task.run();
        } catch (const std::exception& error) {
            // An exception that escaped the thread function would end the process; here the loop
            // logs it and goes on to the next task.
            Log::Exception(error, "[SimulatedAdNetwork] notification");
        }
        lock.lock();
        --_delivering;
    }
}

// The array sizes are passed as upper bounds, so indexing relies on Range excluding them. The
// network is drawn before the creative; swapping the draws would change what a given seed
// produces.
SimulatedAdNetwork::Creative SimulatedAdNetwork::PickCreativeLocked() {
    Creative creative;
    const int network = _random.Range(0, static_cast<int>(std::size(kNetworks)));
    creative.index = _random.Range(0, static_cast<int>(std::size(kCreatives)));
    creative.networkName = kNetworks[network];
    creative.name = kCreatives[creative.index];
    return creative;
}

// Picks a point on the line from min to max: for 0.01 to 0.03, a draw of 0.5 pays 0.02. It
// consumes a random draw, so calling it once more shifts the later outcomes.
double SimulatedAdNetwork::RevenueLocked(AdFormat format) {
    const RevenueRange range = format == AdFormat::Banner         ? _options.bannerRevenue
                               : format == AdFormat::Interstitial ? _options.interstitialRevenue
                                                                  : _options.rewardedRevenue;
    return range.min + (range.max - range.min) * static_cast<double>(_random.Value());
}

// A negative revenue means that no amount is known and is labelled "undefined". The load, hide and
// failure notices pass -1.0; the paid notices pass a drawn amount.
AdInfo SimulatedAdNetwork::InfoLocked(AdFormat format, const std::string& adUnitId, const Creative& creative,
                                      double revenue) const {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = std::string(SdkFormatLabel(format));
    info.networkName = creative.networkName;
    info.networkPlacement = "sim-" + std::to_string(creative.index);
    info.creativeIdentifier = "creative-" + std::to_string(creative.index);
    info.revenue = revenue;
    info.revenuePrecision = revenue < 0 ? "undefined" : "estimated";
    info.dspName = creative.networkName + " DSP";
    return info;
}

// Anything but Rewarded lands in the interstitial slot, so Banner must not be passed: its state
// lives in _banner.
SimulatedAdNetwork::FullScreenSlot& SimulatedAdNetwork::SlotLocked(AdFormat format) {
    return format == AdFormat::Rewarded ? _rewarded : _interstitial;
}
const SimulatedAdNetwork::FullScreenSlot& SimulatedAdNetwork::SlotLocked(AdFormat format) const {
    return format == AdFormat::Rewarded ? _rewarded : _interstitial;
}

// ---- Start-up ---------------------------------------------------------------------------------------

void SimulatedAdNetwork::SetSdkKey(std::string_view key) {
    // The check only warns; a malformed key is still stored and initialisation goes ahead.
    if (!WellFormedKey(key)) {
        Log::Warning("[SimulatedAdNetwork] The SDK key is not 86 letters, digits or \"_\": a real network refuses it");
    }
    std::lock_guard lock(_mutex);
    _sdkKey = std::string(key);
}

void SimulatedAdNetwork::SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) {
    std::lock_guard lock(_mutex);
    _testDevices = std::move(advertisingIds);
}

// Consent, age restriction and do-not-sell are kept for ShowMediationDebugger; loading and showing
// do not consult them.
void SimulatedAdNetwork::SetHasUserConsent(bool consent) {
    std::lock_guard lock(_mutex);
    _consent = consent;
}
void SimulatedAdNetwork::SetIsAgeRestrictedUser(bool restricted) {
    std::lock_guard lock(_mutex);
    _ageRestricted = restricted;
}
void SimulatedAdNetwork::SetDoNotSell(bool doNotSell) {
    std::lock_guard lock(_mutex);
    _doNotSell = doNotSell;
}

void SimulatedAdNetwork::InitializeSdk(std::vector<std::string>) {
    std::lock_guard lock(_mutex);
    // Tests the request rather than its completion, so a second call during the latency does not
    // schedule a second callback.
    if (_initializeRequested) return;
    _initializeRequested = true;
    PostOnMainLocked(LatencyLocked(), [this] {
        {
            // The flag is set before the event and the lock dropped before raising it, so a
            // handler can start loading ads straight away.
            std::lock_guard inner(_mutex);
            _initialized = true;
        }
        OnSdkInitialized.Raise(SdkConfiguration{true, "ZZ"});
    });
}

bool SimulatedAdNetwork::IsInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

void SimulatedAdNetwork::ShowMediationDebugger() {
    std::lock_guard lock(_mutex);
    // Reports whether the key is well formed instead of printing it.
    Log::Info(Format("[SimulatedAdNetwork][MediationDebugger] initialised {0} | key well formed {1} | consent {2} | "
                     "age restricted {3} | do not sell {4} | test devices {5} | fill rate {6}",
                     _initialized, WellFormedKey(_sdkKey), _consent, _ageRestricted, _doNotSell,
                     static_cast<int>(_testDevices.size()), _options.fillRate));
    Log::Info(Format("[SimulatedAdNetwork][MediationDebugger] interstitial {0} ready {1} | rewarded {2} ready {3} | "
                     "banner {4} created {5} loaded {6} shown {7}",
                     _interstitial.adUnitId, _interstitial.ready, _rewarded.adUnitId, _rewarded.ready, _banner.adUnitId,
                     _banner.created, _banner.loaded, _banner.visible));
}

// ---- Full-screen formats ------------------------------------------------------------------------------

void SimulatedAdNetwork::LoadInterstitial(std::string_view adUnitId) { LoadFullScreen(AdFormat::Interstitial, adUnitId); }
void SimulatedAdNetwork::LoadRewardedAd(std::string_view adUnitId) { LoadFullScreen(AdFormat::Rewarded, adUnitId); }

// The ad unit is ignored here because there is one slot per format, whichever unit was loaded
// last.
bool SimulatedAdNetwork::IsInterstitialReady(std::string_view) const {
    std::lock_guard lock(_mutex);
    return _interstitial.ready;
}
bool SimulatedAdNetwork::IsRewardedAdReady(std::string_view) const {
    std::lock_guard lock(_mutex);
    return _rewarded.ready;
}

void SimulatedAdNetwork::ShowInterstitial(std::string_view adUnitId, std::string_view, std::string_view) {
    ShowFullScreen(AdFormat::Interstitial, adUnitId);
}
void SimulatedAdNetwork::ShowRewardedAd(std::string_view adUnitId, std::string_view, std::string_view) {
    ShowFullScreen(AdFormat::Rewarded, adUnitId);
}

// Answers through events on the worker thread. The slot goes from empty to loading, then to ready
// on a fill or back to empty on no fill; ShowFullScreen uses up the ready state.
void SimulatedAdNetwork::LoadFullScreen(AdFormat format, std::string_view adUnitId) {
    std::lock_guard lock(_mutex);
    FullScreenSlot& slot = SlotLocked(format);
    const std::string unit(adUnitId);
    slot.adUnitId = unit;
    // Refers to a member event, not to a local, so the posted task can use it after this function
    // returns; the destructor joins the worker before members go away.
    auto& notifications = format == AdFormat::Rewarded ? Rewarded.OnAdLoadFailed : Interstitial.OnAdLoadFailed;
    if (!_initialized) {
        PostLocked(kFailDelay, [&notifications, unit] {
            notifications.Raise(unit, AdErrorInfo{"The SDK is not initialised", AdErrorCode::SdkNotInitialized});
        });
        return;
    }
    // The load in flight answers for this call as well: one notification follows, not two.
    if (slot.loading) return;
    // An ad already held is announced again with the same creative, without a new fill draw.
    if (slot.ready) {
        const AdInfo info = InfoLocked(format, unit, slot.creative, -1.0);
        PostLocked(kFailDelay, [this, format, unit, info] {
            (format == AdFormat::Rewarded ? Rewarded.OnAdLoaded : Interstitial.OnAdLoaded).Raise(unit, info);
        });
        return;
    }
    slot.loading = true;
    const std::uint64_t generation = ++slot.generation;
    PostLocked(LatencyLocked(), [this, format, unit, generation] {
        std::optional<AdInfo> loaded;
        {
            std::lock_guard inner(_mutex);
            FullScreenSlot& current = SlotLocked(format);
            if (current.generation != generation) return;
            // Cleared before the outcome is raised, so a handler that retries after "No fill"
            // starts a real load instead of being ignored.
            current.loading = false;
            // With a fill rate of 0.35, a draw of 0.2 fills and a draw of 0.5 does not.
            if (_random.Value() < static_cast<float>(_options.fillRate)) {
                current.ready = true;
                current.creative = PickCreativeLocked();
                loaded = InfoLocked(format, unit, current.creative, -1.0);
            }
        }
        if (loaded) {
            (format == AdFormat::Rewarded ? Rewarded.OnAdLoaded : Interstitial.OnAdLoaded).Raise(unit, *loaded);
        } else {
            (format == AdFormat::Rewarded ? Rewarded.OnAdLoadFailed : Interstitial.OnAdLoadFailed)
                .Raise(unit, AdErrorInfo{"No fill", AdErrorCode::NoFill});
        }
    });
}

// Opens a card from a ready slot or posts a display failure. One card covers both formats, so an
// open interstitial also blocks a rewarded ad; that refusal leaves the waiting ad ready for
// another attempt.
void SimulatedAdNetwork::ShowFullScreen(AdFormat format, std::string_view adUnitId) {
    std::string shown;  // logged once the lock is released
    {
        std::lock_guard lock(_mutex);
        FullScreenSlot& slot = SlotLocked(format);
        const std::string unit(adUnitId);
        auto fail = [&](AdErrorInfo error) {
            const AdInfo info = InfoLocked(format, unit, slot.creative, -1.0);
            PostLocked(kFailDelay, [this, format, unit, error, info] {
                (format == AdFormat::Rewarded ? Rewarded.OnAdDisplayFailed : Interstitial.OnAdDisplayFailed).Raise(unit, error, info);
            });
        };
        if (_card) {
            fail({"Another full-screen ad is showing", AdErrorCode::FullscreenAdAlreadyShowing});
            return;
        }
        if (!slot.ready) {
            fail({"The ad is not ready", AdErrorCode::FullscreenAdNotReady});
            return;
        }
        // Showing consumes the ad, so the next show needs a new load.
        slot.ready = false;
        OpenCard card;
        card.format = format;
        card.adUnitId = unit;
        card.creative = slot.creative;
        card.openedAt = NowLocked();
        card.countdown = format == AdFormat::Rewarded ? _options.rewardedCountdown : _options.interstitialCountdown;
        _card = card;
        // The amount is drawn now and captured by value, so the payment arrives even if the card
        // is closed first. A rewarded card closed after 0.1 seconds is reported hidden at about
        // 0.18 and paid at about 0.3.
        const AdInfo paid = InfoLocked(format, unit, card.creative, RevenueLocked(format));
        PostLocked(kRevenueDelay, [this, format, unit, paid] {
            LogImpressionPaid(format, paid);
            (format == AdFormat::Rewarded ? Rewarded.OnAdRevenuePaid : Interstitial.OnAdRevenuePaid).Raise(unit, paid);
        });
        shown = Format("[SimulatedAdNetwork] Shown {0} of {1} ({2})", EnumName(format), card.creative.networkName,
                       card.creative.name);
    }
    Log::Info(shown);
}

// Returns a snapshot for drawing, with the time left worked out from the clock at the call.
std::optional<AdCardView> SimulatedAdNetwork::ShownCard() const {
    std::lock_guard lock(_mutex);
    if (!_card) return std::nullopt;
    AdCardView view;
    view.format = _card->format;
    view.networkName = _card->creative.networkName;
    view.creative = _card->creative.name;
    view.creativeIndex = _card->creative.index;
    view.countdown = _card->countdown;
    // A card opened at 10 with a countdown of 5 has 3 seconds left at 12, and stays at 0 from 15
    // on.
    view.secondsLeft = std::max(0.0, _card->openedAt + _card->countdown - NowLocked());
    view.rewardEarned = _card->format == AdFormat::Rewarded && view.secondsLeft <= 0.0;
    // A rewarded card can be closed early, at the cost of the reward; an interstitial has to
    // finish its countdown.
    view.closable = _card->format == AdFormat::Rewarded || view.secondsLeft <= 0.0;
    view.testMode = !_testDevices.empty();
    return view;
}

// Returns false when no card is open or it may not be closed yet. The view is a copy taken under a
// lock since released, so CloseCard checks for the card again.
bool SimulatedAdNetwork::PressClose() {
    const auto view = ShownCard();
    if (!view || !view->closable) return false;
    CloseCard(true);
    return true;
}

void SimulatedAdNetwork::CloseCard(bool) {
    {
        std::lock_guard lock(_mutex);
        if (!_card) return;
        // Copied before the reset below, because the notices and the pause check still need its
        // values.
        const OpenCard card = *_card;
        _card.reset();
        // Worked out from the clock again at closing time: closing at or after the end of the
        // countdown earns the reward, and an interstitial does not earn one.
        const bool earned = card.format == AdFormat::Rewarded && NowLocked() >= card.openedAt + card.countdown;
        const AdInfo info = InfoLocked(card.format, card.adUnitId, card.creative, -1.0);
        const std::string unit = card.adUnitId;
        auto hidden = [this, format = card.format, unit, info] {
            (format == AdFormat::Rewarded ? Rewarded.OnAdHidden : Interstitial.OnAdHidden).Raise(unit, info);
        };
        auto reward = [this, unit, info] {
            Log::Info("[SimulatedAdNetwork] Reward earned for rewarded of " + info.networkName);
            Rewarded.OnAdReceivedReward.Raise(unit, AdReward{"reward", 1}, info);
        };
        if (!earned) {
            PostLocked(kCloseGap, hidden);
        } else if (_random.Value() < 0.5f) {
            PostLocked(kCloseGap, reward);
            PostLocked(2 * kCloseGap, hidden);
        } else {
            PostLocked(kCloseGap, hidden);
            PostLocked(2 * kCloseGap, reward);
        }
        // A card closed before any Tick saw it caused no pause, so no resume is sent either.
        if (!card.pauseSent) return;
    }
    // Called after the lock is released, so whatever reacts to the resume can use this object.
    Application::NotifyPause(false);
}

// ---- Banner -------------------------------------------------------------------------------------------

void SimulatedAdNetwork::SetBannerExtraParameter(std::string_view, std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    // Parameters belong to the single banner and survive CreateBanner and DestroyBanner, so they
    // can be set before the banner is created.
    _banner.parameters[std::string(key)] = std::string(value);
}

// Replaces whatever banner existed and starts hidden. The generation must go up before the load is
// posted: the new task captures it, and a load still in flight for the previous banner then finds
// a mismatch and drops its result.
void SimulatedAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    std::lock_guard lock(_mutex);
    _banner.adUnitId = std::string(adUnitId);
    _banner.position = position;
    _banner.created = true;
    _banner.loaded = false;
    _banner.visible = false;
    _banner.refreshing = false;
    ++_banner.generation;
    LoadBannerLocked(false);
}

// Starts a first load or a refresh. Tick refreshes loaded banners only, so a first load that fails
// is not retried from there.
void SimulatedAdNetwork::LoadBannerLocked(bool refresh) {
    const std::string unit = _banner.adUnitId;
    const std::uint64_t generation = _banner.generation;
    if (!_initialized) {
        PostLocked(kFailDelay, [this, unit] {
            Banner.OnAdLoadFailed.Raise(unit, AdErrorInfo{"The SDK is not initialised", AdErrorCode::SdkNotInitialized});
        });
        return;
    }
    _banner.refreshing = refresh;
    PostLocked(LatencyLocked(), [this, unit, generation, refresh] {
        std::optional<AdInfo> loaded;
        bool failed = false;
        {
            std::lock_guard inner(_mutex);
            // The banner was destroyed or created anew during the latency; this result belongs to
            // the old one, so no event is raised.
            if (!_banner.created || _banner.generation != generation) return;
            _banner.refreshing = false;
            // Counted from the end of the load and set on no fill too, so a failed refresh waits a
            // full interval before the next try.
            _banner.nextRefreshAt = NowLocked() + _options.bannerRefresh;
            if (_random.Value() < static_cast<float>(_options.fillRate)) {
                _banner.loaded = true;
                _banner.creative = PickCreativeLocked();
                _banner.paidForCreative = false;
                loaded = InfoLocked(AdFormat::Banner, unit, _banner.creative, -1.0);
                // A visible banner earns for its new creative at once; a hidden one earns when
                // ShowBanner is called.
                if (_banner.visible) PayBannerLocked();
            } else {
                failed = !refresh;  // a refresh that is not filled keeps the current creative
            }
        }
        if (loaded) Banner.OnAdLoaded.Raise(unit, *loaded);
        if (failed) Banner.OnAdLoadFailed.Raise(unit, AdErrorInfo{"No fill", AdErrorCode::NoFill});
    });
}

// Pays once per creative, so hiding and showing the same one again earns nothing more. A filled
// load clears the mark.
void SimulatedAdNetwork::PayBannerLocked() {
    if (_banner.paidForCreative || !_banner.loaded) return;
    _banner.paidForCreative = true;
    const AdInfo paid = InfoLocked(AdFormat::Banner, _banner.adUnitId, _banner.creative, RevenueLocked(AdFormat::Banner));
    const std::string unit = _banner.adUnitId;
    PostLocked(kRevenueDelay, [this, unit, paid] {
        LogImpressionPaid(AdFormat::Banner, paid);
        Banner.OnAdRevenuePaid.Raise(unit, paid);
    });
}

// Can be called while the load is still running: the visible flag is kept, and the load's
// completion then makes the payment. Before CreateBanner the call has no effect.
void SimulatedAdNetwork::ShowBanner(std::string_view) {
    std::lock_guard lock(_mutex);
    if (!_banner.created) return;
    _banner.visible = true;
    PayBannerLocked();
}

// Hiding also suspends refreshes, since Tick wants a visible banner. If the refresh time passes
// meanwhile, the first Tick after showing it again starts one.
void SimulatedAdNetwork::HideBanner(std::string_view) {
    std::lock_guard lock(_mutex);
    _banner.visible = false;
}

void SimulatedAdNetwork::DestroyBanner(std::string_view) {
    std::lock_guard lock(_mutex);
    _banner.created = false;
    _banner.loaded = false;
    _banner.visible = false;
    // Makes a load in flight stale, even if another banner is created before it ends.
    ++_banner.generation;
}

// Needs a created, loaded and visible banner; otherwise there is nothing to draw and the result is
// empty.
std::optional<BannerView> SimulatedAdNetwork::ShownBanner() const {
    std::lock_guard lock(_mutex);
    if (!_banner.created || !_banner.loaded || !_banner.visible) return std::nullopt;
    BannerView view;
    view.networkName = _banner.creative.networkName;
    view.creative = _banner.creative.name;
    view.creativeIndex = _banner.creative.index;
    const auto adaptive = _banner.parameters.find("adaptive_banner");
    view.adaptive = adaptive != _banner.parameters.end() && adaptive->second == "true";
    view.position = _banner.position;
    return view;
}

// ---- The frame ------------------------------------------------------------------------------------------

void SimulatedAdNetwork::Tick(double unscaledSeconds) {
    std::vector<std::function<void()>> due;
    bool pause = false;
    bool autoClose = false;
    {
        std::lock_guard lock(_mutex);
        // Virtual time does not go back: after Tick(2.0), Tick(1.5) leaves it at 2.0. The worker
        // has to be woken because it waits without a timeout on this clock.
        if (_options.clock == Clock::Virtual && unscaledSeconds > _virtualNow) {
            _virtualNow = unscaledSeconds;
            _wake.notify_all();
        }
        const double now = NowLocked();
        // The stable sort keeps posting order among tasks with equal due times.
        std::stable_sort(_mainTasks.begin(), _mainTasks.end(), [](const Task& a, const Task& b) { return a.due < b.due; });
        while (!_mainTasks.empty() && _mainTasks.front().due <= now) {
            due.push_back(std::move(_mainTasks.front().run));
            _mainTasks.erase(_mainTasks.begin());
        }
        // The pause is reported once per card, by the first Tick after it opens.
        if (_card && !_card->pauseSent) {
            _card->pauseSent = true;
            pause = true;
        }
        // A card opened at 10 with a countdown of 5 is closed from 15.25 on. That is past the
        // countdown, so a rewarded one has earned its reward.
        if (_card && _options.autoClose && now >= _card->openedAt + _card->countdown + kAutoCloseGrace) autoClose = true;
        if (_banner.created && _banner.loaded && _banner.visible && !_banner.refreshing && now >= _banner.nextRefreshAt) {
            // This sets the refreshing flag, which keeps the following Ticks from starting further
            // loads until this one ends.
            LoadBannerLocked(true);
        }
    }
    // Run after the lock is released, because the tasks lock _mutex themselves.
    for (auto& task : due) task();
    if (pause) Application::NotifyPause(true);
    // Comes after the pause notice, so when both fall in one Tick the resume sent by CloseCard
    // follows the pause.
    if (autoClose) CloseCard(false);
}

}  // namespace Platform
