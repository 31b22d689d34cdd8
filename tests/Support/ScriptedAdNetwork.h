// The ad network of tests: it answers nothing by itself. It records every call the game makes, and
// the test decides each answer (initialised, loaded, load failed, display failed, hidden, revenue
// paid, reward received), what the SDK reports as ready, and on which thread the notification
// arrives: the calling thread, or a worker thread of the network (started and joined inside the
// call, so the notification has been delivered when the call returns).
//
// A notification names the ad unit the game last used for that format (or the one set with
// SetAdUnit). Loaded answers make the format ready; display failures and hidden answers make it
// not ready, as a real network consumes a shown ad.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Sdk/AdMediationSdk.h"

namespace Platform {

class ScriptedAdNetwork final : public AdMediationSdk {
public:
    enum class Thread { Caller, Worker };

    struct Call {
        std::string operation;  // the operation's name, e.g. "LoadInterstitial"
        std::string adUnitId;
        std::string detail;     // its other arguments as text
    };

    // ---- What the game did ----------------------------------------------------------------
    std::vector<Call> Calls() const;
    // Names of the calls in order, e.g. {"CreateBanner", "LoadInterstitial"}.
    std::vector<std::string> CallNames() const;
    int CountOf(std::string_view operation) const;
    void ClearCalls();
    std::string SdkKey() const;
    std::vector<std::string> TestDevices() const;
    bool HasUserConsent() const;
    bool IsAgeRestrictedUser() const;
    bool DoNotSell() const;
    std::string BannerExtraParameter(std::string_view key) const;
    bool BannerCreated() const;
    bool BannerShown() const;

    // ---- What the network answers ----------------------------------------------------------
    void SetAdUnit(AdFormat format, std::string adUnitId);
    std::string AdUnit(AdFormat format) const;
    void SetReady(AdFormat format, bool ready);
    bool Ready(AdFormat format) const;

    void AnswerInitialized(Thread thread = Thread::Caller);
    void AnswerLoaded(AdFormat format, Thread thread = Thread::Worker, std::string networkName = "ScriptedNetwork");
    void AnswerLoadFailed(AdFormat format, Thread thread = Thread::Worker,
                          AdErrorInfo error = {"No fill", AdErrorCode::NoFill});
    void AnswerDisplayFailed(AdFormat format, Thread thread = Thread::Worker,
                             AdErrorInfo error = {"Ad not ready", AdErrorCode::FullscreenAdNotReady});
    void AnswerHidden(AdFormat format, Thread thread = Thread::Worker);
    void AnswerRevenuePaid(AdFormat format, double revenue, Thread thread = Thread::Worker,
                           std::string networkName = "ScriptedNetwork");
    void AnswerReward(Thread thread = Thread::Worker, AdReward reward = {"coins", 1});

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

private:
    void Record(std::string operation, std::string_view adUnitId, std::string detail = {});
    void Remember(AdFormat format, std::string_view adUnitId);
    AdInfo InfoFor(AdFormat format, std::string networkName, double revenue) const;
    static void Deliver(Thread thread, const std::function<void()>& notify);

    mutable std::mutex _mutex;
    std::vector<Call> _calls;
    std::map<AdFormat, std::string> _adUnits;
    std::map<AdFormat, bool> _ready;
    std::map<std::string, std::string, std::less<>> _bannerParameters;
    std::string _sdkKey;
    std::vector<std::string> _testDevices;
    bool _consent = false;
    bool _ageRestricted = false;
    bool _doNotSell = false;
    bool _initialized = false;
    bool _bannerCreated = false;
    bool _bannerShown = false;
};

}  // namespace Platform
