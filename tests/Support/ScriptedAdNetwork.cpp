/*
 * Plays the ad SDK for a test. Requests from the game are written to a call list and update the
 * remembered state, but no request is answered by itself: the test calls an Answer method, which
 * raises the matching event with the ad unit last remembered for that format. One mutex guards the
 * call list and the state. Each method takes it for its own short step and has released it before
 * an event is raised, so a handler can call straight back into the network.
 */
#include "Support/ScriptedAdNetwork.h"

#include <algorithm>
#include <thread>

namespace Platform {

std::vector<ScriptedAdNetwork::Call> ScriptedAdNetwork::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<std::string> ScriptedAdNetwork::CallNames() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    for (const Call& call : _calls) names.push_back(call.operation);
    return names;
}

// Compares the whole name, so counting "ShowRewardedAd" leaves out "LoadRewardedAd".
int ScriptedAdNetwork::CountOf(std::string_view operation) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_calls.begin(), _calls.end(),
                                          [operation](const Call& call) { return call.operation == operation; }));
}

// Empties the call list only; ad units, readiness, consent and banner state stay as they are.
void ScriptedAdNetwork::ClearCalls() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}

std::string ScriptedAdNetwork::SdkKey() const {
    std::lock_guard lock(_mutex);
    return _sdkKey;
}
std::vector<std::string> ScriptedAdNetwork::TestDevices() const {
    std::lock_guard lock(_mutex);
    return _testDevices;
}
bool ScriptedAdNetwork::HasUserConsent() const {
    std::lock_guard lock(_mutex);
    return _consent;
}
bool ScriptedAdNetwork::IsAgeRestrictedUser() const {
    std::lock_guard lock(_mutex);
    return _ageRestricted;
}
bool ScriptedAdNetwork::DoNotSell() const {
    std::lock_guard lock(_mutex);
    return _doNotSell;
}
// Parameters are kept by key alone, not per ad unit. A key that was never set reads as an empty
// string.
std::string ScriptedAdNetwork::BannerExtraParameter(std::string_view key) const {
    std::lock_guard lock(_mutex);
    const auto it = _bannerParameters.find(key);
    return it == _bannerParameters.end() ? std::string() : it->second;
}
bool ScriptedAdNetwork::BannerCreated() const {
    std::lock_guard lock(_mutex);
    return _bannerCreated;
}
bool ScriptedAdNetwork::BannerShown() const {
    std::lock_guard lock(_mutex);
    return _bannerShown;
}

void ScriptedAdNetwork::SetAdUnit(AdFormat format, std::string adUnitId) {
    std::lock_guard lock(_mutex);
    _adUnits[format] = std::move(adUnitId);
}
// Empty until SetAdUnit or a request has named a unit; an answer given before that carries an
// empty identifier.
std::string ScriptedAdNetwork::AdUnit(AdFormat format) const {
    std::lock_guard lock(_mutex);
    const auto it = _adUnits.find(format);
    return it == _adUnits.end() ? std::string() : it->second;
}
void ScriptedAdNetwork::SetReady(AdFormat format, bool ready) {
    std::lock_guard lock(_mutex);
    _ready[format] = ready;
}
// A format with no entry yet counts as not ready.
bool ScriptedAdNetwork::Ready(AdFormat format) const {
    std::lock_guard lock(_mutex);
    const auto it = _ready.find(format);
    return it != _ready.end() && it->second;
}

// Runs the notification on the calling thread or on a new one. Both ways the handlers have
// returned when this does, so a test can check their direct effects at once. Must be called
// without the mutex held, since handlers may query the network.
void ScriptedAdNetwork::Deliver(Thread thread, const std::function<void()>& notify) {
    if (thread == Thread::Caller) {
        notify();
        return;
    }
    std::thread worker(notify);
    // The caller is blocked here, so a handler on the worker that waits for the calling thread
    // would never finish.
    worker.join();
}

// Reads the unit through AdUnit, which locks, so the caller must not hold the mutex. Only
// AnswerRevenuePaid passes on a revenue chosen by the test; the other answers use -1.0.
AdInfo ScriptedAdNetwork::InfoFor(AdFormat format, std::string networkName, double revenue) const {
    AdInfo info;
    info.adUnitIdentifier = AdUnit(format);
    info.adFormat = std::string(SdkFormatLabel(format));
    info.networkName = std::move(networkName);
    info.revenue = revenue;
    info.revenuePrecision = "exact";
    info.dspName = "ScriptedDsp";
    return info;
}

void ScriptedAdNetwork::AnswerInitialized(Thread thread) {
    {
        // The inner scope frees the mutex before the event, and a handler that asks IsInitialized
        // already gets true.
        std::lock_guard lock(_mutex);
        _initialized = true;
    }
    Deliver(thread, [this] { OnSdkInitialized.Raise(SdkConfiguration{true, "ZZ"}); });
}

void ScriptedAdNetwork::AnswerLoaded(AdFormat format, Thread thread, std::string networkName) {
    // Readiness changes before the event, so a handler that shows the ad at once finds it ready.
    // The info is built beforehand and captured by value, so a handler that requests another unit
    // does not alter it.
    SetReady(format, true);
    const AdInfo info = InfoFor(format, std::move(networkName), -1.0);
    Deliver(thread, [this, format, info] {
        switch (format) {
            case AdFormat::Banner: Banner.OnAdLoaded.Raise(info.adUnitIdentifier, info); break;
            case AdFormat::Interstitial: Interstitial.OnAdLoaded.Raise(info.adUnitIdentifier, info); break;
            case AdFormat::Rewarded: Rewarded.OnAdLoaded.Raise(info.adUnitIdentifier, info); break;
        }
    });
}

void ScriptedAdNetwork::AnswerLoadFailed(AdFormat format, Thread thread, AdErrorInfo error) {
    // A handler may ask for a new load from inside this event: that only records the request, so
    // failures do not loop.
    SetReady(format, false);
    const std::string unit = AdUnit(format);
    Deliver(thread, [this, format, unit, error] {
        switch (format) {
            case AdFormat::Banner: Banner.OnAdLoadFailed.Raise(unit, error); break;
            case AdFormat::Interstitial: Interstitial.OnAdLoadFailed.Raise(unit, error); break;
            case AdFormat::Rewarded: Rewarded.OnAdLoadFailed.Raise(unit, error); break;
        }
    });
}

// Only interstitial and rewarded ads raise this event; for a banner the readiness is cleared and
// no handler is told.
void ScriptedAdNetwork::AnswerDisplayFailed(AdFormat format, Thread thread, AdErrorInfo error) {
    SetReady(format, false);
    const AdInfo info = InfoFor(format, "ScriptedNetwork", -1.0);
    Deliver(thread, [this, format, info, error] {
        if (format == AdFormat::Interstitial) Interstitial.OnAdDisplayFailed.Raise(info.adUnitIdentifier, error, info);
        if (format == AdFormat::Rewarded) Rewarded.OnAdDisplayFailed.Raise(info.adUnitIdentifier, error, info);
    });
}

void ScriptedAdNetwork::AnswerHidden(AdFormat format, Thread thread) {
    // The ad is used up before handlers hear of it. For a rewarded ad, AnswerLoaded makes it
    // ready, AnswerHidden clears that, a LoadRewardedAd from the handler leaves it cleared, and
    // the next AnswerLoaded sets it again.
    SetReady(format, false);
    const AdInfo info = InfoFor(format, "ScriptedNetwork", -1.0);
    Deliver(thread, [this, format, info] {
        if (format == AdFormat::Interstitial) Interstitial.OnAdHidden.Raise(info.adUnitIdentifier, info);
        if (format == AdFormat::Rewarded) Rewarded.OnAdHidden.Raise(info.adUnitIdentifier, info);
    });
}

// Leaves readiness alone, so it can come before or after AnswerHidden.
void ScriptedAdNetwork::AnswerRevenuePaid(AdFormat format, double revenue, Thread thread, std::string networkName) {
    const AdInfo info = InfoFor(format, std::move(networkName), revenue);
    Deliver(thread, [this, format, info] {
        switch (format) {
            case AdFormat::Banner: Banner.OnAdRevenuePaid.Raise(info.adUnitIdentifier, info); break;
            case AdFormat::Interstitial: Interstitial.OnAdRevenuePaid.Raise(info.adUnitIdentifier, info); break;
            case AdFormat::Rewarded: Rewarded.OnAdRevenuePaid.Raise(info.adUnitIdentifier, info); break;
        }
    });
}

// Pays the reward without closing the ad; the test sends AnswerHidden separately and so chooses
// the order of the two.
void ScriptedAdNetwork::AnswerReward(Thread thread, AdReward reward) {
    const AdInfo info = InfoFor(AdFormat::Rewarded, "ScriptedNetwork", -1.0);
    Deliver(thread, [this, info, reward] { Rewarded.OnAdReceivedReward.Raise(info.adUnitIdentifier, reward, info); });
}

// Takes the mutex itself, so callers call it before they lock. The unit is copied because a view
// may not outlive the call.
void ScriptedAdNetwork::Record(std::string operation, std::string_view adUnitId, std::string detail) {
    std::lock_guard lock(_mutex);
    _calls.push_back({std::move(operation), std::string(adUnitId), std::move(detail)});
}

// The latest request for a format wins: a load of "a" followed by a show of "b" makes later
// answers name "b". It also replaces a unit given through SetAdUnit.
void ScriptedAdNetwork::Remember(AdFormat format, std::string_view adUnitId) {
    std::lock_guard lock(_mutex);
    _adUnits[format] = std::string(adUnitId);
}

void ScriptedAdNetwork::SetSdkKey(std::string_view key) {
    // The call is listed under one lock and the value stored under a second, so another thread can
    // briefly see the call before its value. The other setters work in the same two steps.
    Record("SetSdkKey", {}, std::string(key));
    std::lock_guard lock(_mutex);
    _sdkKey = std::string(key);
}

void ScriptedAdNetwork::SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) {
    std::string joined;
    // Joined before the list is moved away below: "a" and "b" are recorded as "a,b", an empty list
    // as an empty detail.
    for (const auto& id : advertisingIds) joined += (joined.empty() ? "" : ",") + id;
    Record("SetTestDeviceAdvertisingIdentifiers", {}, joined);
    std::lock_guard lock(_mutex);
    _testDevices = std::move(advertisingIds);
}

void ScriptedAdNetwork::SetHasUserConsent(bool consent) {
    Record("SetHasUserConsent", {}, consent ? "true" : "false");
    std::lock_guard lock(_mutex);
    _consent = consent;
}

void ScriptedAdNetwork::SetIsAgeRestrictedUser(bool restricted) {
    Record("SetIsAgeRestrictedUser", {}, restricted ? "true" : "false");
    std::lock_guard lock(_mutex);
    _ageRestricted = restricted;
}

void ScriptedAdNetwork::SetDoNotSell(bool doNotSell) {
    Record("SetDoNotSell", {}, doNotSell ? "true" : "false");
    std::lock_guard lock(_mutex);
    _doNotSell = doNotSell;
}

void ScriptedAdNetwork::InitializeSdk(std::vector<std::string> adUnitIds) {
    // Records just the number of units, so three ids give the detail "3". IsInitialized does not
    // change until AnswerInitialized.
    Record("InitializeSdk", {}, std::to_string(adUnitIds.size()));
}

bool ScriptedAdNetwork::IsInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

void ScriptedAdNetwork::ShowMediationDebugger() { Record("ShowMediationDebugger", {}); }

// Readiness is untouched: an ad that was ready stays so while the new request is open.
void ScriptedAdNetwork::LoadInterstitial(std::string_view adUnitId) {
    Remember(AdFormat::Interstitial, adUnitId);
    Record("LoadInterstitial", adUnitId);
}

// Readiness is held per format, so the unit asked about makes no difference.
bool ScriptedAdNetwork::IsInterstitialReady(std::string_view) const { return Ready(AdFormat::Interstitial); }

// Neither checks nor clears readiness; the ad stays ready until an answer such as AnswerHidden or
// AnswerDisplayFailed. The placement becomes the detail, the last argument is dropped.
void ScriptedAdNetwork::ShowInterstitial(std::string_view adUnitId, std::string_view placement, std::string_view) {
    Remember(AdFormat::Interstitial, adUnitId);
    Record("ShowInterstitial", adUnitId, std::string(placement));
}

void ScriptedAdNetwork::LoadRewardedAd(std::string_view adUnitId) {
    Remember(AdFormat::Rewarded, adUnitId);
    Record("LoadRewardedAd", adUnitId);
}

bool ScriptedAdNetwork::IsRewardedAdReady(std::string_view) const { return Ready(AdFormat::Rewarded); }

void ScriptedAdNetwork::ShowRewardedAd(std::string_view adUnitId, std::string_view placement, std::string_view) {
    Remember(AdFormat::Rewarded, adUnitId);
    Record("ShowRewardedAd", adUnitId, std::string(placement));
}

void ScriptedAdNetwork::SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) {
    // Key "k" with value "v" is recorded as "k=v"; setting the key again replaces its stored
    // value.
    Record("SetBannerExtraParameter", adUnitId, std::string(key) + "=" + std::string(value));
    std::lock_guard lock(_mutex);
    _bannerParameters[std::string(key)] = std::string(value);
}

// Creating does not show: BannerShown changes only through ShowBanner, HideBanner and
// DestroyBanner.
void ScriptedAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    Remember(AdFormat::Banner, adUnitId);
    Record("CreateBanner", adUnitId, position == BannerPosition::BottomCenter ? "BottomCenter" : "TopCenter");
    std::lock_guard lock(_mutex);
    _bannerCreated = true;
}

void ScriptedAdNetwork::ShowBanner(std::string_view adUnitId) {
    Record("ShowBanner", adUnitId);
    std::lock_guard lock(_mutex);
    _bannerShown = true;
}

// The banner still counts as created and keeps its readiness, so ShowBanner can bring it back.
void ScriptedAdNetwork::HideBanner(std::string_view adUnitId) {
    Record("HideBanner", adUnitId);
    std::lock_guard lock(_mutex);
    _bannerShown = false;
}

void ScriptedAdNetwork::DestroyBanner(std::string_view adUnitId) {
    Record("DestroyBanner", adUnitId);
    std::lock_guard lock(_mutex);
    _bannerCreated = false;
    _bannerShown = false;
    // Written directly because SetReady would lock the mutex already held here. The remembered ad
    // unit is kept.
    _ready[AdFormat::Banner] = false;
}

}  // namespace Platform
