// The ad-mediation SDK as the game sees it: the SDK key, test devices, consent flags, start-up,
// the mediation debugger, and per format (banner, interstitial, rewarded) load / ready / show /
// hide / create / destroy with the notifications each format sends.
//
// One implementation is installed in the runtime context (Instance(), SdkInstaller.h): on desktop the simulated network
// of SimulatedAdNetwork.h (`decant --ads sim`), in tests the ScriptedAdNetwork (tests/Support), and with ads off
// the DisabledAdNetwork, which is also the default until one is installed. Install at start-up or
// in a test, never while the old one is in use.
//
// Threads: every operation is called on the main thread. OnSdkInitialized is delivered on the main
// thread, inside a frame. The per-format notifications may arrive on any thread (the simulated
// network uses its own worker): a subscriber hands them over to the main thread itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sdk/AdSdkEvent.h"

namespace Platform {

enum class AdFormat { Banner, Interstitial, Rewarded };
std::string_view EnumName(AdFormat format);
// The SDK's own name for a format, as ad-info records carry it ("BANNER", "INTER", "REWARDED").
std::string_view SdkFormatLabel(AdFormat format);

// What the SDK says about one ad (a loaded one, or one whose impression was paid).
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // SdkFormatLabel of its format
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0.0;  // US dollars, for this impression; -1 when unknown
    std::string revenuePrecision;
    std::string dspName;
};

enum class AdErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InvalidAdUnitId,
    SdkNotInitialized,
};
std::string_view EnumName(AdErrorCode code);

struct AdErrorInfo {
    std::string message;
    AdErrorCode code = AdErrorCode::Unspecified;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
    std::string countryCode;
};

enum class BannerPosition { TopCenter, BottomCenter };

struct BannerNotifications {
    AdSdkEvent<std::string, AdInfo> OnAdLoaded;
    AdSdkEvent<std::string, AdErrorInfo> OnAdLoadFailed;
    AdSdkEvent<std::string, AdInfo> OnAdRevenuePaid;
};

struct InterstitialNotifications {
    AdSdkEvent<std::string, AdInfo> OnAdLoaded;
    AdSdkEvent<std::string, AdErrorInfo> OnAdLoadFailed;
    AdSdkEvent<std::string, AdErrorInfo, AdInfo> OnAdDisplayFailed;
    AdSdkEvent<std::string, AdInfo> OnAdHidden;
    AdSdkEvent<std::string, AdInfo> OnAdRevenuePaid;
};

struct RewardedNotifications {
    AdSdkEvent<std::string, AdInfo> OnAdLoaded;
    AdSdkEvent<std::string, AdErrorInfo> OnAdLoadFailed;
    AdSdkEvent<std::string, AdErrorInfo, AdInfo> OnAdDisplayFailed;
    AdSdkEvent<std::string, AdInfo> OnAdHidden;
    AdSdkEvent<std::string, AdInfo> OnAdRevenuePaid;
    AdSdkEvent<std::string, AdReward, AdInfo> OnAdReceivedReward;
};

class AdDisplay;

class AdMediationSdk {
public:
    AdMediationSdk() = default;
    virtual ~AdMediationSdk() = default;
    AdMediationSdk(const AdMediationSdk&) = delete;
    AdMediationSdk& operator=(const AdMediationSdk&) = delete;

    static AdMediationSdk& Instance();
    // Into the current context, which destroys it with itself; null empties that context's slot.
    static void Install(std::unique_ptr<AdMediationSdk> sdk);

    // Notifications; subscribe and unsubscribe on the main thread.
    AdSdkEvent<SdkConfiguration> OnSdkInitialized;
    BannerNotifications Banner;
    InterstitialNotifications Interstitial;
    RewardedNotifications Rewarded;

    // Start-up. The key and flags are read when InitializeSdk is called.
    virtual void SetSdkKey(std::string_view key) = 0;
    virtual void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    // Answers later with OnSdkInitialized; `adUnitIds` empty: every unit of the key.
    virtual void InitializeSdk(std::vector<std::string> adUnitIds = {}) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ShowMediationDebugger() = 0;

    // Full-screen formats: a load answers with OnAdLoaded or OnAdLoadFailed; a show of a ready ad
    // answers with OnAdRevenuePaid, OnAdHidden (and for rewarded ads OnAdReceivedReward, in either
    // order), a show of one that is not ready with OnAdDisplayFailed.
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    virtual void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {},
                                  std::string_view customData = {}) = 0;
    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
    virtual void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = {},
                                std::string_view customData = {}) = 0;

    // Banners: creating one loads it (and reloads it on its own refresh cycle); it stays hidden
    // until shown. Extra parameters apply to the next creation.
    virtual void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) = 0;
    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;
    virtual void DestroyBanner(std::string_view adUnitId) = 0;

    // The screen side of a network whose ads the host draws (AdDisplay.h); null for a network
    // that shows its ads itself or shows none.
    virtual AdDisplay* Display() { return nullptr; }
};

}  // namespace Platform
