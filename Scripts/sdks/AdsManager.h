// The game's advertising controller: owns the link with the ad-mediation SDK
// (Platform::AdMediationSdk), starts it with fixed consent flags, and keeps one state machine per
// format: a banner at the bottom centre after a win, interstitials between levels, rewarded ads
// that pay for items and skips. The two full-screen formats share one load, retry and close cycle
// (FullScreenAdMachine); their showing is their own. Every paid impression goes to the revenue
// accounting.
//
// All its operations run on the main thread. The SDK's per-format notifications may come on any
// thread: each handler only captures its arguments and hands a closure, bound to this manager, to
// the EventExecutor, which runs it during the next frame; every state change happens there. The
// SDK-initialised notification comes on the main thread and is handled directly.
//
// One manager lives for the run (created with the boot scene); a second one destroys itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Scripts/sdks/AdTypes.h"
#include "Scripts/sdks/FullScreenAdMachine.h"

class AdsManager : public Platform::Component {
public:
    static constexpr float MIN_RETRY_INTERVAL = 2.0f;
    static constexpr float MAX_RETRY_INTERVAL = 32.0f;
    static constexpr float SHOW_DELAY = 0.5f;
    static constexpr float PAID_EVENT_DELAY = 0.25f;
    static constexpr double MAX_ACCEPTED_REVENUE = 3.0;
    static constexpr std::string_view INTERSTITIAL_AD_STATUS = "interstitial_ad_status";
    static constexpr std::string_view REWARDED_AD_STATUS = "rewarded_ad_status";
    static constexpr std::string_view BANNER_AD_STATUS = "banner_ad_status";
    static constexpr std::string_view PLAYER_AD_STATUS = "player_ad_status";
    static constexpr std::string_view AD_PLACE_KEY = "ad_location";
    static constexpr std::string_view BANNER_AD_REVENUE_SUM = "banner_ad_revenue_sum";

    static inline Platform::ContextInstance<AdsManager> Instance;

    // The wait before the next retry of a failed load: doubled, within [MIN, MAX]_RETRY_INTERVAL.
    static float NextRetryInterval(float p_interval);

    // Game-facing events; nothing in the game needs to subscribe.
    static Platform::Event<bool> OnBannerAdShown;
    static Platform::Event<> OnBannerAdLoaded;
    static Platform::Event<> OnBannerFailedToLoad;
    static Platform::Event<> OnInterstitialAdLoaded;
    static Platform::Event<> OnInterstitialAdFailedToLoad;
    static Platform::Event<> OnInterstitialAdHidden;
    static Platform::Event<> OnRewardedAdLoaded;
    static Platform::Event<> OnRewardedAdFailedToLoad;
    static Platform::Event<> OnRewardedAdHidden;
    static Platform::Event<E_RewardedAdType> OnRewardedAdRewarded;

    // Settings issued by the ad-mediation service, from the build (BuildSettings.h).
    std::string sdkKey;
    std::string ID_BANNER;
    std::string ID_INTERSTITIAL;
    std::string ID_REWARDED;
    E_AdsEnvironment adsEnvironment = E_AdsEnvironment::Development;

    AdsManager();

    // ---- State (read by the game; written only by the manager) -------------------------------
    bool Initialized = false;
    double bannerPendingRevenue = 0.0;
    E_AdState state_banner = E_AdState::None;
    float interval_retry_banner = MIN_RETRY_INTERVAL;
    std::optional<Platform::AdInfo> _bannerAdInfo;
    bool _isInitializing = false;
    E_AdState state_interstitial = E_AdState::None;
    float interval_retry_interstitial = MIN_RETRY_INTERVAL;
    std::function<void()> action_interstitial;
    E_AdState state_rewarded = E_AdState::None;
    float interval_retry_rewarded = MIN_RETRY_INTERVAL;
    E_RewardedAdType current_rewardType = E_RewardedAdType::None;
    std::function<void()> action_rewarded;
    std::function<void()> action_rewarded_reward;
    bool _shouldRequestNewBannerAfterSoftClose = false;

    bool IsAdBeingShown() const {
        return state_interstitial == E_AdState::Displaying || state_rewarded == E_AdState::Displaying;
    }
    bool IsBannerAdAvailable() const { return state_banner == E_AdState::Ready; }
    bool IsBannerDisplaying() const { return state_banner == E_AdState::Displaying; }
    bool IsInterstitialAdAvailable() const { return state_interstitial == E_AdState::Ready; }
    bool IsRewardedAdAvailable() const { return state_rewarded == E_AdState::Ready; }

    // ---- Operations ----------------------------------------------------------------------------
    void StartManager();
    void ShowBanner(bool p_show);
    void RequestBannerAd();
    // `p_action` is invoked exactly once: at once when nothing is shown, else when the ad closes
    // or fails to display.
    void ShowInterstitialAd(std::function<void()> p_action, std::string_view p_adplace);
    void RequestInterstitialAd();
    // `p_action` runs once when the ad closes or fails, or at once when nothing can be shown;
    // `p_actionEarned` once after the reward has been paid out. `p_adPlace` is not used.
    void ShowRewardedAd(E_RewardedAdType p_type, std::function<void()> p_action = {},
                        std::function<void()> p_actionEarned = {}, std::string_view p_adPlace = "");
    void RequestRewardedAd();
    void RegisterPaidEvent(E_AdType p_adType, std::string p_networkName, std::string p_adUnit, std::string p_adFormat,
                           double p_revenue);
    void ShowMediationDebugger();
    // Forgets the pending continuations without invoking them.
    void ClearAdsCallbacks();

    // Soft-close handlers (subscribed at start-up).
    void OnBeforeSoftClose();
    void OnAfterSoftClose();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SubscribeEvents();
    void UnSubscribeEvents();
    void SubscribeBannerEvents();
    void UnSubscribeBannerEvents();
    void OnSDKInitialized(const Platform::SdkConfiguration& p_configuration);
    Platform::Routine C_FirstLoads();
    // Queues `p_work` for the next frame through the executor, bound to this manager.
    void OnMainThread(std::function<void()> p_work) const;

    void CreateMaxBannerAd();
    void RetryLoadBanner();
    void RequestInterstitialRefusedDuringRewarded();
    Platform::Routine C_ShowInterstitial();
    Platform::Routine C_ShowRewarded(E_RewardedAdType p_type, std::function<void()> p_action,
                                     std::function<void()> p_actionEarned);
    Platform::Routine C_RegisterPaidEvent(E_AdType p_adType, std::string p_networkName, std::string p_adUnit,
                                          std::string p_adFormat, double p_revenue);
    void PayReward(E_RewardedAdType p_type);

    // Notifications, applied on the main thread.
    void Banner_OnAdLoaded(const Platform::AdInfo& p_info);
    void Banner_OnAdLoadFailed(const Platform::AdErrorInfo& p_error);
    void Banner_OnAdRevenuePaid(const Platform::AdInfo& p_info);
    void Interstitial_OnAdRevenuePaid(const Platform::AdInfo& p_info);
    void Rewarded_OnAdRevenuePaid(const Platform::AdInfo& p_info);
    void Rewarded_OnAdReceivedReward();

    bool _duplicate = false;
    // A show routine waits for its half-second delay: a second show then would overwrite the
    // first caller's continuation, so it is refused like any show that cannot happen.
    bool _interstitialShowPending = false;
    bool _rewardedShowPending = false;
    Platform::EventSubscription _beforeSoftClose;
    Platform::EventSubscription _afterSoftClose;
    // Ids of the SDK subscriptions (0: not subscribed).
    std::uint64_t _sdkInitializedId = 0;
    std::uint64_t _interstitialIds[5] = {};
    std::uint64_t _rewardedIds[6] = {};
    std::uint64_t _bannerIds[3] = {};
    // The load, retry and close cycles of the two full-screen formats, over the fields above.
    FullScreenAdMachine _interstitial;
    FullScreenAdMachine _rewarded;
};
