/*
 * Loads, shows and accounts for banner, interstitial and rewarded ads through the mediation SDK.
 * StartManager subscribes and initializes the SDK, whose answer starts C_FirstLoads. Ad
 * notifications arrive on the SDK's thread and are posted to the main thread, where the banner's
 * are handled here and the load cycle of each full-screen format goes to its own
 * FullScreenAdMachine. The per-format states and the show-pending flags decide whether a show is
 * accepted; a refused full-screen show runs the caller's continuation at once. Paid notifications
 * end in RegisterPaidEvent, which reports the revenue over several frames.
 */
#include "Scripts/sdks/AdsManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/SoftHardCloseManager.h"
#include "Scripts/sdks/AdsIdsManager.h"
#include "Scripts/sdks/EventExecutor.h"
#include "Scripts/sdks/FullScreenAdMachine.h"

using namespace Platform;

// The events are static, so listeners can subscribe without a live manager and stay subscribed
// when one is replaced. It also keeps the addresses handed to the two machines in the constructor
// valid for as long as those machines exist.
Event<bool> AdsManager::OnBannerAdShown;
Event<> AdsManager::OnBannerAdLoaded;
Event<> AdsManager::OnBannerFailedToLoad;
Event<> AdsManager::OnInterstitialAdLoaded;
Event<> AdsManager::OnInterstitialAdFailedToLoad;
Event<> AdsManager::OnInterstitialAdHidden;
Event<> AdsManager::OnRewardedAdLoaded;
Event<> AdsManager::OnRewardedAdFailedToLoad;
Event<> AdsManager::OnRewardedAdHidden;
Event<E_RewardedAdType> AdsManager::OnRewardedAdRewarded;

namespace {

AdMediationSdk& Sdk() { return AdMediationSdk::Instance(); }

// The two overloads let callers pass the enumerator itself, while the crash report receives its
// name as text.
void CrashKey(std::string_view p_key, E_AdStatus p_status) { FirebaseManager::CrashlyticsCustomKey(p_key, EnumName(p_status)); }
void CrashKey(std::string_view p_key, E_PlayerAdStatus p_status) {
    FirebaseManager::CrashlyticsCustomKey(p_key, EnumName(p_status));
}


// What tells the interstitial's load cycle from the rewarded one's: log lines, crash-report key,
// and two rules (an interstitial may load while one is on screen, and waits for its retry in
// WaitingToFetch; a rewarded ad does neither).
constexpr FullScreenAdFormat kInterstitialFormat{
    .statusKey = AdsManager::INTERSTITIAL_AD_STATUS,
    .closedStatus = E_PlayerAdStatus::interstitial_closed,
    .loadsWhileDisplaying = true,
    .marksRetryWait = true,
    .requestNow = "<color=green>[AdsManager][Interstitial][RequestInterstitialAd] Request IS immediatelly, as it was before</color>",
    .requestSet = "",
    .loadNow = "<color=orange>[AdsManager][Interstitial] Load Interstitial Now!</color>",
    .requestCancel = "[AdsManager][Interstitial] Cancel loading because {0} | {1}",
    .retryCancelBusy = "[AdsManager][Interstitial][RetryLoad] Cancel retry logics because interstitial state: {0}",
    .retryCancelReady = "[AdsManager][Interstitial][RetryLoad] Cancel retry logics because interstitial is ready",
    .retryWait = "[AdsManager][Interstitial][RetryLoad] Set interstitial state to {0} and wait {1} before next retry",
    .retryStepCancel = "[AdsManager][Interstitial][RetryLoad] Cancel retry because interstitial state: {0}",
    .retryStepRequest = "[AdsManager][Interstitial][RetryLoad] Request New Interstitial now! Next time we'll wait {0}",
    .loaded = "<color=green>[AdsManager][Interstitial][Ad_Loaded] Interstitial Loaded succesfully: {0}</color>",
    .loadedCrash = "[AdsManager] Interstitial Loaded succesfuly",
    .loadedSet = "[AdsManager][Interstitial][Ad_Loaded][SET state_interstitial] {0}",
    .loadFailed = "<color=red>[AdsManager][Interstitial][Load_Failed] Failed To Receive Interstitial Ad  --  ERROR: {0}</color>",
    .loadFailedCrash = "[AdsManager] Failed To Receive Interstitial Ad  --  ERROR: {0}",
    .loadFailedSet = "[AdsManager][Interstitial][Interstitial_OnAdLoadFailedEvent][SET state_interstitial] {0}",
    .displayFailed = "[AdsManager][Interstitial][Ad_Display_Failed] Interstitial Failed to Show",
    .displayFailedCrash = "[AdsManager] Interstitial Failed to Show.  Message: {0}",
    .displayFailedCode = "[AdsManager] Interstitial Failed to Show Code: {0}",
    .displayFailedSet = "[AdsManager][Interstitial][Ad_Display_Failed][SET state_interstitial] {0}",
    .hidden = "[AdsManager][Interstitial][Ad_Hidden] Interstitial Closed",
    .hiddenCrash = "[AdsManager] Interstitial Closed",
    .hiddenSet = "[AdsManager][Interstitial][Ad_Hidden][SET state_interstitial] {0}",
};

// Designated initializers must follow the order in which FullScreenAdFormat declares its fields,
// so a new text has to be inserted at the matching place here and in the interstitial's format
// above.
constexpr FullScreenAdFormat kRewardedFormat{
    .statusKey = AdsManager::REWARDED_AD_STATUS,
    .closedStatus = E_PlayerAdStatus::rewarded_closed,
    .loadsWhileDisplaying = false,
    .marksRetryWait = false,
    .requestNow = "<color=green>[AdsManager][Rewarded][RequestRewardedAd] Requesting Immediatelly as we did before</color>",
    .requestSet = "[AdsManager][Rewarded][RequestRewardedAd][SET state_rewarded] {0}",
    .loadNow = "<color=orange>[AdsManager][Rewarded] Load RewardedAd Now!</color>",
    .requestCancel = "[AdsManager][Rewarded][RequestRewardedAd] Cancel loading because {0} | {1}",
    .retryCancelBusy = "[AdsManager][Rewarded][RetryLoad] Cancel retry logics because rewarded state: {0}",
    .retryCancelReady = "[AdsManager][Rewarded][RetryLoad] Cancel retry logics because rewarded is ready",
    .retryWait = "",
    .retryStepCancel = "[AdsManager][Rewarded][RetryLoad] Cancel retry because rewarded state: {0}",
    .retryStepRequest = "[AdsManager][Rewarded][RetryLoad] Request New Rewarded now! Next time we'll wait {0}",
    .loaded = "<color=green>[AdsManager][Rewarded] Rewarded Ad Loaded succesfuly</color>",
    .loadedCrash = "[AdsManager] Rewarded Ad Loaded succesfuly",
    .loadedSet = "[AdsManager][Rewarded_OnAdLoadedEvent][SET state_rewarded] {0}",
    .loadFailed = "<color=red>[AdsManager][Rewarded] Failed To Receive Rewarded Ad  --  ERROR: {0}</color>",
    .loadFailedCrash = "[AdsManager] Failed To Receive Rewarded Ad  --  ERROR: {0}",
    .loadFailedSet = "[AdsManager][Rewarded_OnAdLoadFailedEvent][SET state_rewarded] {0}",
    .displayFailed = "[AdsManager][Rewarded] Rewarded Failed to Show | Message: {0}",
    .displayFailedCrash = "[AdsManager][Rewarded] Rewarded Failed to Show.  Message: {0}",
    .displayFailedCode = "[AdsManager][Rewarded] Rewarded Failed to Show Code: {0}",
    .displayFailedSet = "[AdsManager][Rewarded][Rewarded_OnAdDisplayFailedEvent][SET state_rewarded] {0}",
    .hidden = "[AdsManager][Rewarded] Rewarded Ad Closed",
    .hiddenCrash = "[AdsManager] Rewarded Ad Closed",
    .hiddenSet = "[AdsManager][Rewarded_OnAdHiddenEvent][SET state_rewarded] {0}",
};

}  // namespace

// Wires each machine to its format's flags, state, retry interval and callback, and to hooks that
// call the SDK. The hooks capture this and read the members when they run, not now: mayLoad sees
// the rewarded state of the moment a load is wanted. The two formats are linked on purpose: an
// interstitial may not load while a rewarded ad is on screen, and the rewarded machine's closed
// hook makes up for the load refused meanwhile. Because this is captured, the object must keep its
// address.
AdsManager::AdsManager()
    : sdkKey(BuildSettings::kAdsSdkKey),
      ID_BANNER(BuildSettings::kAdUnitBanner),
      ID_INTERSTITIAL(BuildSettings::kAdUnitInterstitial),
      ID_REWARDED(BuildSettings::kAdUnitRewarded),
      adsEnvironment(AdsEnvironmentFromName(BuildSettings::kAdsEnvironment)),
      _interstitial(*this, kInterstitialFormat, {Initialized, state_interstitial, interval_retry_interstitial, action_interstitial},
                    {.load = [this] { Sdk().LoadInterstitial(ID_INTERSTITIAL); },
                     .sdkReady = [this] { return Sdk().IsInterstitialReady(ID_INTERSTITIAL); },
                     .mayLoad = [this] { return state_rewarded != E_AdState::Displaying; },
                     .closed = {},
                     .onLoaded = &OnInterstitialAdLoaded,
                     .onFailedToLoad = &OnInterstitialAdFailedToLoad,
                     .onHidden = &OnInterstitialAdHidden}),
      _rewarded(*this, kRewardedFormat, {Initialized, state_rewarded, interval_retry_rewarded, action_rewarded},
                {.load = [this] { Sdk().LoadRewardedAd(ID_REWARDED); },
                 .sdkReady = [this] { return Sdk().IsRewardedAdReady(ID_REWARDED); },
                 .mayLoad = {},
                 .closed = [this] { RequestInterstitialRefusedDuringRewarded(); },
                 .onLoaded = &OnRewardedAdLoaded,
                 .onFailedToLoad = &OnRewardedAdFailedToLoad,
                 .onHidden = &OnRewardedAdHidden}) {}

// ---- Creation, start-up, subscriptions, destruction -----------------------------------------------

void AdsManager::Awake() {
    // A second manager marks itself before asking to be destroyed. OnDestroy reads that mark and
    // returns early, so the duplicate does not touch the subscriptions or the Instance of the
    // first one.
    if (Instance != nullptr && Instance != this) {
        _duplicate = true;
        Platform::Destroy(static_cast<Component*>(this));
        return;
    }
    Instance = this;
    // Banner revenue not yet joined to a full-screen ad is carried over from the last session. It
    // is stored as a float, so the restored sum has less precision than the double kept in memory.
    bannerPendingRevenue = static_cast<double>(Preferences::GetFloat(std::string(BANNER_AD_REVENUE_SUM), 0.0f));
}

void AdsManager::OnDestroy() {
    if (_duplicate) return;
    Log::Info("<color=red>[AdsManager][OnDestroy] Unsubscribing and killing coroutines</color>");
    // Handlers are taken off the SDK before the object goes away. Work already posted is held back
    // by the handle it was posted with, which the executor checks before running it.
    UnSubscribeEvents();
    UnSubscribeBannerEvents();
    _beforeSoftClose.Reset();
    _afterSoftClose.Reset();
    if (Instance == this) Instance = nullptr;
}

// Starts the SDK once. Two flags are needed because initialization is answered later:
// _isInitializing covers the time from the request to the answer, Initialized the time after it.
// With Initialized alone, a second call made during the wait would subscribe and initialize again.
void AdsManager::StartManager() {
    if (_isInitializing) {
        Log::Info("[Usercentrics][AdsManager] We cancel initialization because is already Initializing");
        return;
    }
    if (Initialized) {
        Log::Info("[Usercentrics][AdsManager] We cancel initialization because its already initialized");
        return;
    }
    AdMediationSdk& sdk = Sdk();
    sdk.SetSdkKey(sdkKey);
    // Only development builds register the device for test ads. The identifier is empty when it
    // could not be read, and then no list is set at all. Reading it may query the platform on this
    // thread, so this step can take time.
    if (adsEnvironment == E_AdsEnvironment::Development && AdsIdsManager::Instance) {
        const std::string& advertisingId = AdsIdsManager::Instance->AdvertisingId();
        if (!advertisingId.empty()) sdk.SetTestDeviceAdvertisingIdentifiers({advertisingId});
    }
    // Subscribing comes before InitializeSdk, so that the notification which sets Initialized and
    // starts the first loads finds its handler in place.
    SubscribeEvents();
    sdk.SetHasUserConsent(true);
    sdk.SetIsAgeRestrictedUser(false);
    sdk.SetDoNotSell(false);
    Log::Info("<color=blue>[AdsManager][Usercentrics] Initializing MAX SDK now...</color>");
    // Set before the call and not after it: OnSDKInitialized clears the flag, and an answer given
    // during the call would otherwise be overwritten, leaving the manager marked as initializing.
    _isInitializing = true;
    sdk.InitializeSdk({});
}

// Hands work to the executor's update under a handle to this manager. The const_cast is there
// because the handle is built from a non-const pointer; the method itself changes nothing in the
// object.
void AdsManager::OnMainThread(std::function<void()> p_work) const {
    EventExecutor::ExecuteInUpdate(Handle<Object>(const_cast<AdsManager*>(this)), std::move(p_work));
}

// Connects the soft-close events, the SDK's start-up answer and the interstitial and rewarded
// notifications. Banner handlers are not included: CreateMaxBannerAd renews those with each banner
// it creates.
void AdsManager::SubscribeEvents() {
    _beforeSoftClose = SoftHardCloseManager::OnBeforeSoftClose.Add([this] { OnBeforeSoftClose(); });
    _afterSoftClose = SoftHardCloseManager::OnAfterSoftClose.Add([this] { OnAfterSoftClose(); });
    AdMediationSdk& sdk = Sdk();
    // Drops the handlers of an earlier call first. Without this a repeated call would overwrite
    // the stored ids, leaving old handlers that could no longer be removed and handling each
    // notification twice.
    UnSubscribeEvents();
    _sdkInitializedId = sdk.OnSdkInitialized.Add([this](const SdkConfiguration& p_configuration) {
        OnSDKInitialized(p_configuration);
    });

    // The handlers run on the SDK's thread: they capture a checked handle (made here, on the main
    // thread) and their arguments, and touch nothing else.
    const Handle<Object> self(this);
    // The handle is copied into post, and post into each handler, so the handlers own what they
    // need and do not refer to locals of this method.
    auto post = [self](std::function<void()> p_work) { EventExecutor::ExecuteInUpdate(self, std::move(p_work)); };
    AdsManager* manager = this;  // only dereferenced by the executor while `self` is alive

    InterstitialNotifications& interstitial = sdk.Interstitial;
    // The notification's arguments are references, while the posted work runs later, so the info
    // is captured by value. The first argument, the ad unit, is ignored here and below because the
    // manager uses a single unit for each format.
    _interstitialIds[0] = interstitial.OnAdLoaded.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->_interstitial.Loaded(p_info); });
    });
    _interstitialIds[1] = interstitial.OnAdLoadFailed.Add([post, manager](const std::string&, const AdErrorInfo& p_error) {
        post([manager, p_error] { manager->_interstitial.LoadFailed(p_error); });
    });
    _interstitialIds[2] = interstitial.OnAdDisplayFailed.Add(
        [post, manager](const std::string&, const AdErrorInfo& p_error, const AdInfo&) {
            post([manager, p_error] { manager->_interstitial.DisplayFailed(p_error); });
        });
    _interstitialIds[3] = interstitial.OnAdHidden.Add([post, manager](const std::string&, const AdInfo&) {
        post([manager] { manager->_interstitial.Hidden(); });
    });
    _interstitialIds[4] = interstitial.OnAdRevenuePaid.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->Interstitial_OnAdRevenuePaid(p_info); });
    });

    RewardedNotifications& rewarded = sdk.Rewarded;
    _rewardedIds[0] = rewarded.OnAdLoaded.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->_rewarded.Loaded(p_info); });
    });
    _rewardedIds[1] = rewarded.OnAdLoadFailed.Add([post, manager](const std::string&, const AdErrorInfo& p_error) {
        post([manager, p_error] { manager->_rewarded.LoadFailed(p_error); });
    });
    _rewardedIds[2] = rewarded.OnAdDisplayFailed.Add(
        [post, manager](const std::string&, const AdErrorInfo& p_error, const AdInfo&) {
            post([manager, p_error] { manager->_rewarded.DisplayFailed(p_error); });
        });
    _rewardedIds[3] = rewarded.OnAdHidden.Add([post, manager](const std::string&, const AdInfo&) {
        post([manager] { manager->_rewarded.Hidden(); });
    });
    _rewardedIds[4] = rewarded.OnAdRevenuePaid.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->Rewarded_OnAdRevenuePaid(p_info); });
    });
    // The SDK's own reward description is ignored. What the player gets depends on
    // current_rewardType, which C_ShowRewarded stored when the ad was asked for.
    _rewardedIds[5] = rewarded.OnAdReceivedReward.Add([post, manager](const std::string&, const AdReward&, const AdInfo&) {
        post([manager] { manager->Rewarded_OnAdReceivedReward(); });
    });
}

// Removes what SubscribeEvents added to the SDK, by the stored ids. Each id is replaced with 0 as
// it is handed over, so a repeated call passes 0 and not an id that was already given back. The
// index of each id must match the one used when subscribing: index 3 is the hidden notification in
// both arrays, and 5 exists for the rewarded ad alone.
void AdsManager::UnSubscribeEvents() {
    AdMediationSdk& sdk = Sdk();
    if (_sdkInitializedId) sdk.OnSdkInitialized.Remove(std::exchange(_sdkInitializedId, 0));
    InterstitialNotifications& interstitial = sdk.Interstitial;
    interstitial.OnAdLoaded.Remove(std::exchange(_interstitialIds[0], 0));
    interstitial.OnAdLoadFailed.Remove(std::exchange(_interstitialIds[1], 0));
    interstitial.OnAdDisplayFailed.Remove(std::exchange(_interstitialIds[2], 0));
    interstitial.OnAdHidden.Remove(std::exchange(_interstitialIds[3], 0));
    interstitial.OnAdRevenuePaid.Remove(std::exchange(_interstitialIds[4], 0));
    RewardedNotifications& rewarded = sdk.Rewarded;
    rewarded.OnAdLoaded.Remove(std::exchange(_rewardedIds[0], 0));
    rewarded.OnAdLoadFailed.Remove(std::exchange(_rewardedIds[1], 0));
    rewarded.OnAdDisplayFailed.Remove(std::exchange(_rewardedIds[2], 0));
    rewarded.OnAdHidden.Remove(std::exchange(_rewardedIds[3], 0));
    rewarded.OnAdRevenuePaid.Remove(std::exchange(_rewardedIds[4], 0));
    rewarded.OnAdReceivedReward.Remove(std::exchange(_rewardedIds[5], 0));
}

// Same pattern as in SubscribeEvents: the handlers capture a checked handle and copies, and the
// work runs in the executor's update. Call UnSubscribeBannerEvents first, as CreateMaxBannerAd
// does, or the ids of the former handlers are lost.
void AdsManager::SubscribeBannerEvents() {
    Log::Info("[AdsManager][Banner] Subscribe Banner Events");
    const Handle<Object> self(this);
    auto post = [self](std::function<void()> p_work) { EventExecutor::ExecuteInUpdate(self, std::move(p_work)); };
    AdsManager* manager = this;
    BannerNotifications& banner = Sdk().Banner;
    _bannerIds[0] = banner.OnAdLoaded.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->Banner_OnAdLoaded(p_info); });
    });
    _bannerIds[1] = banner.OnAdLoadFailed.Add([post, manager](const std::string&, const AdErrorInfo& p_error) {
        post([manager, p_error] { manager->Banner_OnAdLoadFailed(p_error); });
    });
    _bannerIds[2] = banner.OnAdRevenuePaid.Add([post, manager](const std::string&, const AdInfo& p_info) {
        post([manager, p_info] { manager->Banner_OnAdRevenuePaid(p_info); });
    });
}

void AdsManager::UnSubscribeBannerEvents() {
    Log::Info("[AdsManager][Banner] Unsubscribe Banner Events");
    BannerNotifications& banner = Sdk().Banner;
    banner.OnAdLoaded.Remove(std::exchange(_bannerIds[0], 0));
    banner.OnAdLoadFailed.Remove(std::exchange(_bannerIds[1], 0));
    banner.OnAdRevenuePaid.Remove(std::exchange(_bannerIds[2], 0));
}

void AdsManager::OnSDKInitialized(const SdkConfiguration&) {
    // Both flags change before the loads start, because RequestBannerAd returns without doing
    // anything while Initialized is false.
    _isInitializing = false;
    Initialized = true;
    Log::Info("<color=green>[AdsManager][Usercentrics] Is Initialized!</color>");
    StartRoutine(C_FirstLoads());
}

// Spreads the first requests over three frames, one format in each, so that their cost does not
// fall into a single frame. The initial wait also keeps the first request out of the SDK's
// initialization callback.
Routine AdsManager::C_FirstLoads() {
    co_await NextFrame{};
    RequestBannerAd();
    co_await NextFrame{};
    RequestInterstitialAd();
    co_await NextFrame{};
    RequestRewardedAd();
}

void AdsManager::ShowMediationDebugger() {
    if (Initialized) Sdk().ShowMediationDebugger();
}

// Forgets the callers' continuations, for example when the objects they refer to are about to go
// away. current_rewardType is left alone, so a reward received afterwards is still paid and
// announced through OnRewardedAdRewarded; only the caller's own callbacks are skipped.
void AdsManager::ClearAdsCallbacks() {
    action_interstitial = nullptr;
    action_rewarded = nullptr;
    action_rewarded_reward = nullptr;
}

// Doubles the wait and keeps it within the limits. An interval below half the minimum gives the
// minimum, and one already at the maximum stays there, so repeated failures cannot make the wait
// grow without end.
float AdsManager::NextRetryInterval(float p_interval) {
    return std::clamp(p_interval * 2.0f, MIN_RETRY_INTERVAL, MAX_RETRY_INTERVAL);
}

// ---- Banner --------------------------------------------------------------------------------------

void AdsManager::RequestBannerAd() {
    if (!Initialized) return;
    // A stored info means that a banner was loaded and still exists in the SDK. It is destroyed
    // first, since the new one is created for the same ad unit.
    if (_bannerAdInfo) {
        Log::Info("[AdsManager][Banner][RequestBannerAd] Destroying previous banner " + _bannerAdInfo->adUnitIdentifier +
                  " " + _bannerAdInfo->dspName);
        Sdk().DestroyBanner(ID_BANNER);
    } else {
        Log::Info("[AdsManager][Banner][RequestBannerAd] Don't destroying Banner");
    }
    Log::Info("<color=green>[AdsManager][Banner][RequestBannerAd] Request Banner immediatelly, as it was before</color>");
    CreateMaxBannerAd();
}

// Creates the banner in a fixed order: handlers renewed, state set to Loading, then the SDK call.
// The handlers must be there before an answer can come, and the Loading state makes ShowBanner and
// RetryLoadBanner leave the running load alone. The extra parameter is set before the creation it
// applies to.
void AdsManager::CreateMaxBannerAd() {
    UnSubscribeBannerEvents();
    SubscribeBannerEvents();
    state_banner = E_AdState::Loading;
    Sdk().SetBannerExtraParameter(ID_BANNER, "adaptive_banner", "true");
    Log::Info("<color=orange>[AdsManager][Banner][RequestBannerAd][CreateMaxBannerAd] Request banner Now!</color>");
    Sdk().CreateBanner(ID_BANNER, BannerPosition::BottomCenter);
}

// Plans one new banner request after the current interval. Waiting is marked by WaitingToFetch, so
// a second call during the wait is turned away by the first check and does not queue another
// request. Callers must have left the Loading state before, as Banner_OnAdLoadFailed does.
void AdsManager::RetryLoadBanner() {
    if (state_banner == E_AdState::Loading || state_banner == E_AdState::WaitingToFetch) {
        Log::Info(Format("[AdsManager][Banner][RetryLoad] Cancel retry logics because banner state: {0}", state_banner));
        return;
    }
    if (state_banner == E_AdState::Ready) {
        Log::Info("[AdsManager][Banner][RetryLoad] Cancel retry logics because there is a Banner Available");
        return;
    }
    state_banner = E_AdState::WaitingToFetch;
    Log::Info(Format("[AdsManager][Banner][RetryLoad] Set banner state to {0} and wait {1} before next retry", state_banner,
                     interval_retry_banner));
    Invoke(*this, interval_retry_banner, [this] {
        // The state may have changed during the wait. If another request is already under way, as
        // after OnAfterSoftClose, this one gives up and leaves the interval unchanged.
        if (state_banner == E_AdState::Loading) {
            Log::Info(Format("[AdsManager][Banner][RetryLoad] Cancel retry because banner state: {0}", state_banner));
            return;
        }
        state_banner = E_AdState::None;
        // The interval grows before the request, so it already holds the wait for the next
        // failure. With an interval of t, this attempt came after t seconds and the next comes
        // after 2t, within the limits. A successful load sets it back to the minimum.
        interval_retry_banner = NextRetryInterval(interval_retry_banner);
        Log::Info(Format("[AdsManager][Banner][RetryLoad] Request New banner now! Next time we'll wait {0}", interval_retry_banner));
        RequestBannerAd();
    });
}

// Shows or hides the banner and tells the listeners through OnBannerAdShown. Hiding does not
// destroy the banner: the state goes back to Ready, and the next show takes the Ready branch
// without a new load.
void AdsManager::ShowBanner(bool p_show) {
    if (!p_show) {
        state_banner = E_AdState::Ready;
        Sdk().HideBanner(ID_BANNER);
        OnBannerAdShown.Raise(false);
        return;
    }
    // Only the step from Ready to Displaying raises OnBannerAdShown with true; showing a banner
    // that is already displayed repeats the SDK call and raises nothing. A show asked for during a
    // load or a retry wait is dropped and not remembered, so a caller who needs it must ask again
    // or use the flag that Banner_OnAdLoaded checks.
    switch (state_banner) {
        case E_AdState::None:
            RequestBannerAd();
            Sdk().ShowBanner(ID_BANNER);
            break;
        case E_AdState::Displaying:
            Log::Info("[AdsManager][Banner][ShowBanner] Banner is already displaying, so we set to show again");
            Sdk().ShowBanner(ID_BANNER);
            break;
        case E_AdState::Ready:
            state_banner = E_AdState::Displaying;
            Sdk().ShowBanner(ID_BANNER);
            OnBannerAdShown.Raise(true);
            break;
        case E_AdState::Loading:
        case E_AdState::WaitingToFetch:
            Log::Info(Format("[AdsManager][Banner][ShowBanner] We do nothing because {0}", state_banner));
            break;
    }
}

// Prepares the banner for a soft close. If a full-screen ad is up over a displayed banner, the
// banner is destroyed and the flag asks for a new one afterwards; in the other cases it is only
// hidden.
void AdsManager::OnBeforeSoftClose() {
    if (IsAdBeingShown() && state_banner == E_AdState::Displaying && _bannerAdInfo) {
        Log::Info("<color=blue>[AdsManager][Banner] IS or RA Active, we destroy Banner</color>");
        Sdk().DestroyBanner(ID_BANNER);
        // The info is cleared with the banner, because RequestBannerAd takes a stored info as a
        // sign that there is a banner to destroy.
        _bannerAdInfo.reset();
        state_banner = E_AdState::None;
        _shouldRequestNewBannerAfterSoftClose = true;
        return;
    }
    Log::Info(Format("[DestroyBannerISRA] We simply hide banner IS {0} | RA {1} | Banner {2} | _bannerAdInfo != null {3}",
                     state_interstitial, state_rewarded, state_banner, _bannerAdInfo.has_value()));
    ShowBanner(false);
}

// Undoes what OnBeforeSoftClose did. After a destroyed banner it only starts a load and leaves the
// flag set: the new banner cannot be shown yet, and Banner_OnAdLoaded reads the flag to show it on
// arrival. A banner that was merely hidden is shown again directly.
void AdsManager::OnAfterSoftClose() {
    if (_shouldRequestNewBannerAfterSoftClose) {
        Log::Info("<color=green>[AdsManager][Banner] Destroyed banner before, we request a new one now</color>");
        RequestBannerAd();
        return;
    }
    Log::Info(Format("[AdsManager][Banner] We simply unhide banner | _shouldRequestNewBannerAfterSoftClose {0}",
                     _shouldRequestNewBannerAfterSoftClose));
    ShowBanner(true);
}

void AdsManager::Banner_OnAdLoaded(const AdInfo& p_info) {
    Log::Info("<color=green>[AdsManager][Banner] Banner Loaded successfully " + p_info.networkName + "</color>");
    FirebaseManager::CrashlyticsLog("[AdsManager] Banner Loaded succesfuly");
    CrashKey(BANNER_AD_STATUS, E_AdStatus::loaded_and_ready);
    _bannerAdInfo = p_info;
    // Ready must be set before the ShowBanner call below, which would ignore the request while the
    // state is still Loading.
    state_banner = E_AdState::Ready;
    interval_retry_banner = MIN_RETRY_INTERVAL;
    if (_shouldRequestNewBannerAfterSoftClose) {
        Log::Info("[DestroyBannerISRA] After requesting a new banner, we simply show it and disable flag");
        ShowBanner(true);
    }
    // Cleared after the banner is shown, so that one soft close leads to one automatic show and
    // later loads do not show themselves.
    _shouldRequestNewBannerAfterSoftClose = false;
    OnBannerAdLoaded.Raise();
}

void AdsManager::Banner_OnAdLoadFailed(const AdErrorInfo& p_error) {
    Log::Info("<color=red>[AdsManager][Banner] Failed To Receive Banner Ad  --  ERROR: " + p_error.message + "</color>");
    FirebaseManager::CrashlyticsLog("[AdsManager] Failed To Receive Banner Ad  --  ERROR: " + p_error.message);
    CrashKey(BANNER_AD_STATUS, E_AdStatus::failed_on_load);
    _bannerAdInfo.reset();
    // RetryLoadBanner returns at once while the state is Loading, so the state must leave Loading
    // before the retry is planned.
    state_banner = E_AdState::None;
    RetryLoadBanner();
    _shouldRequestNewBannerAfterSoftClose = false;
    OnBannerFailedToLoad.Raise();
}

void AdsManager::Banner_OnAdRevenuePaid(const AdInfo& p_info) {
    Log::Info("[AdsManager][Banner] Paid Event");
    // Keeps the latest info, so that the log line in RequestBannerAd names the network that last
    // paid for an impression.
    _bannerAdInfo = p_info;
    RegisterPaidEvent(E_AdType::banner, p_info.networkName, p_info.adUnitIdentifier, p_info.adFormat, p_info.revenue);
}

// ---- Interstitial --------------------------------------------------------------------------------

void AdsManager::RequestInterstitialAd() { _interstitial.Request(); }

// Shows an interstitial if one is loaded, and otherwise lets the game go on. On each path that
// shows no ad, p_action runs before the method returns, so a caller can put its next step there
// without checking whether an ad came. On the path that shows one, p_action is kept in
// action_interstitial and does not run here. An empty p_adplace leaves the crash-report key as it
// was.
void AdsManager::ShowInterstitialAd(std::function<void()> p_action, std::string_view p_adplace) {
    // During the delay before the ad appears the state is still Ready, so the pending flag is what
    // stops a second call. Without it that call would replace the stored action, whose owner would
    // wait for nothing, and start a second show.
    if (state_interstitial != E_AdState::Ready || _interstitialShowPending) {
        if (p_action) p_action();
        return;
    }
    Log::Info("[AdsManager][Interstitial][ShowInterstitialAd] Trying to show an Interstitial Ad");
    // The manager's own state can lag behind the SDK, for instance when a loaded ad is no longer
    // usable, so the SDK is asked again before anything is committed.
    if (Sdk().IsInterstitialReady(ID_INTERSTITIAL)) {
        Log::Info("[AdsManager][Interstitial][ShowInterstitialAd] Display Interstitial");
        action_interstitial = std::move(p_action);
        if (!p_adplace.empty()) FirebaseManager::CrashlyticsCustomKey(AD_PLACE_KEY, p_adplace);
        _interstitialShowPending = true;
        StartRoutine(C_ShowInterstitial());
        return;
    }
    Log::Info("[AdsManager][Interstitial][ShowInterstitialAd] Interstitial not ready");
    if (p_action) p_action();
    // The caller has already been released; this request is for the next opportunity.
    RequestInterstitialAd();
}

// Puts the interstitial on screen after a short delay and then settles the state once more.
Routine AdsManager::C_ShowInterstitial() {
    co_await WaitForSeconds(SHOW_DELAY);
    // No wait lies between clearing the flag and setting Displaying, so other main-thread code
    // does not find the flag down with the state still Ready.
    _interstitialShowPending = false;
    FirebaseManager::CrashlyticsLog("[AdsManager][Interstitial][ShowInterstitialAd] Showing now interstitial ad..");
    state_interstitial = E_AdState::Displaying;
    Log::Info(Format("[AdsManager][Interstitial][ShowInterstitialAd][SET state_interstitial] {0}", state_interstitial));
    Sdk().ShowInterstitial(ID_INTERSTITIAL);
    co_await WaitForSeconds(SHOW_DELAY);
    // After a second delay the state is taken from the SDK: Ready if it holds an interstitial that
    // can be shown, None if it does not. The interstitial format allows loading during display, so
    // a next ad may already be there.
    state_interstitial = Sdk().IsInterstitialReady(ID_INTERSTITIAL) ? E_AdState::Ready : E_AdState::None;
    Log::Info(Format("[AdsManager][Interstitial][ShowInterstitialAd][SET state_interstitial] {0}", state_interstitial));
}

void AdsManager::Interstitial_OnAdRevenuePaid(const AdInfo& p_info) {
    Log::Info("[AdsManager][Interstitial][Paid_Event]");
    RegisterPaidEvent(E_AdType::interstitial, p_info.networkName, p_info.adUnitIdentifier, p_info.adFormat, p_info.revenue);
}

// ---- Rewarded ------------------------------------------------------------------------------------

void AdsManager::RequestRewardedAd() { _rewarded.Request(); }

// Shows a rewarded ad for the given reward, or refuses. Each refusal runs p_action at once, raises
// OnRewardedAdFailedToLoad so that the interface can react, and drops p_actionEarned, since
// nothing was earned. On acceptance both continuations move into C_ShowRewarded.
void AdsManager::ShowRewardedAd(E_RewardedAdType p_type, std::function<void()> p_action,
                                std::function<void()> p_actionEarned, std::string_view /*p_adPlace*/) {
    if (Initialized && p_type != E_RewardedAdType::None && state_rewarded != E_AdState::None) {
        // One rewarded ad at a time: a show asked for while another is about to go on screen (its
        // half-second delay) or is on screen is refused as it stands. Taking it for an ad not yet
        // loaded would ask for a load, whose answer would leave the state Ready over the ad shown.
        if (_rewardedShowPending || state_rewarded == E_AdState::Displaying) {
            Log::Info(Format("[AdsManager][Rewarded][ShowRewardedAd] Refused {0}: a rewarded ad is already being shown | {1}",
                             p_type, state_rewarded));
            if (p_action) p_action();
            OnRewardedAdFailedToLoad.Raise();
            return;
        }
        // The SDK's answer decides here, not the manager's state: an ad the SDK reports as ready
        // is shown even if the state still says Loading. If there is none, the refusal is followed
        // by a request, so a later try may succeed.
        if (Sdk().IsRewardedAdReady(ID_REWARDED)) {
            // Raised before the routine starts, so that a second tap during the delay meets the
            // refusal above.
            _rewardedShowPending = true;
            StartRoutine(C_ShowRewarded(p_type, std::move(p_action), std::move(p_actionEarned)));
            return;
        }
        if (p_action) p_action();
        OnRewardedAdFailedToLoad.Raise();
        RequestRewardedAd();
        return;
    }
    // Reached when the SDK is not initialized, when the reward type is None, or when the rewarded
    // state is None.
    if (p_action) p_action();
    OnRewardedAdFailedToLoad.Raise();
    Log::Info(Format("[AdsManager][Rewarded][ShowRewardedAd] Cance showing Rewarded because {0} | {1} | {2}", Initialized,
                     p_type, state_rewarded));
}

// Stores what the ad is for, waits, and shows it. The parameters are taken by value because the
// coroutine outlives the call that started it, and references to the caller's objects could dangle
// after the wait.
Routine AdsManager::C_ShowRewarded(E_RewardedAdType p_type, std::function<void()> p_action,
                                   std::function<void()> p_actionEarned) {
    Log::Info(Format("[AdsManager][Rewarded] Display Rewarded | adType = {0}", p_type));
    // Set before the wait; the pending flag keeps another show from replacing these three values
    // until the ad is on screen.
    action_rewarded = std::move(p_action);
    action_rewarded_reward = std::move(p_actionEarned);
    current_rewardType = p_type;
    co_await WaitForSeconds(SHOW_DELAY);
    _rewardedShowPending = false;
    // Unlike C_ShowInterstitial, this routine does not reset the state afterwards. Displaying
    // stays until a later notification changes it, and meanwhile it blocks further rewarded shows
    // and interstitial loads.
    state_rewarded = E_AdState::Displaying;
    Log::Info(Format("[AdsManager][Rewarded][ShowRewardedAd][SET state_rewarded] {0}", state_rewarded));
    Sdk().ShowRewardedAd(ID_REWARDED);
}

// A load asked for while the rewarded ad was on screen was refused and left the interstitial at
// None, with no retry pending: nothing else would ever load one again, and the game would show no
// interstitial for the rest of the session. Once the rewarded ad is gone, that load is made.
void AdsManager::RequestInterstitialRefusedDuringRewarded() {
    // States other than None mean that an interstitial is loaded, loading, waiting for its retry
    // or on screen, and a pending show is about to set the state itself. A request is needed in
    // none of these cases.
    if (state_interstitial != E_AdState::None || _interstitialShowPending) return;
    RequestInterstitialAd();
}

void AdsManager::Rewarded_OnAdRevenuePaid(const AdInfo& p_info) {
    Log::Info("[AdsManager][Rewarded] Paid Event");
    FirebaseManager::CrashlyticsLog("[AdsManager] Rewarded Ad Claimed");
    CrashKey(REWARDED_AD_STATUS, E_AdStatus::ad_user_earned_reward);
    CrashKey(PLAYER_AD_STATUS, E_PlayerAdStatus::rewarded_earned);
    RegisterPaidEvent(E_AdType::rewarded, p_info.networkName, p_info.adUnitIdentifier, p_info.adFormat, p_info.revenue);
}

// Pays the reward, then runs the caller's earned continuation, then tells the listeners. The order
// matters: the continuation and the listeners find the player's progress already updated.
void AdsManager::Rewarded_OnAdReceivedReward() {
    Log::Info("[AdsManager][Rewarded] Rewarded Ad Reward Received!");
    const E_RewardedAdType type = current_rewardType;
    PayReward(type);
    // The callback is emptied before it runs, so a repeated notification cannot run it twice.
    // Setting the type to None at the end does the same for the payment, as PayReward gives
    // nothing for None.
    if (auto action = std::exchange(action_rewarded_reward, nullptr)) action();
    OnRewardedAdRewarded.Raise(type);
    current_rewardType = E_RewardedAdType::None;
}

void AdsManager::PayReward(E_RewardedAdType p_type) {
    // The progress may be absent, as may the game manager, and each is checked on its own: without
    // progress nothing is added, yet the game is still asked to use the item.
    DataManager* data = DataManager::Instance;
    PlayerProgressSO* progress = data ? data->playerProgress.get() : nullptr;
    switch (p_type) {
        case E_RewardedAdType::undo:
            // Items are added before the game tries to use one, so a player who had none left can
            // have the undo carried out at once. The new flask below follows the same order, with
            // 1 item where undo adds 5.
            if (progress) progress->AddItems(E_ItemType::undo, 5, true);
            if (GameManager::Instance) GameManager::Instance->TryToUseUndo();
            break;
        case E_RewardedAdType::addNewFlask:
            if (progress) progress->AddItems(E_ItemType::newflask, 1, true);
            if (GameManager::Instance) GameManager::Instance->TryToUseNewFlask();
            break;
        case E_RewardedAdType::skipLevel:
            // The milestone, the state dropped before the progress moves on, and no interstitial;
            // nothing when the level was won while the ad was coming.
            if (GameManager::Instance) {
                GameManager::Instance->CompleteSkippedLevel(false);
            } else {
                Log::Warning("[AdsManager][PayReward] No game manager: the skip reward is not paid");
            }
            break;
        case E_RewardedAdType::hint:
            // Nothing to add to the progress: the hint button's earned continuation shows the hint.
            break;
        case E_RewardedAdType::None: break;
    }
}

// ---- Revenue -------------------------------------------------------------------------------------

void AdsManager::RegisterPaidEvent(E_AdType p_adType, std::string p_networkName, std::string p_adUnit,
                                   std::string p_adFormat, double p_revenue) {
    // A revenue at or above the limit is dropped whole: it reaches neither analytics, attribution,
    // the local registry nor the banner sum. A value equal to the limit is dropped too.
    if (p_revenue >= MAX_ACCEPTED_REVENUE) return;
    StartRoutine(C_RegisterPaidEvent(p_adType, std::move(p_networkName), std::move(p_adUnit), std::move(p_adFormat), p_revenue));
}

// Reports one paid impression to several receivers, with a frame between the steps to spread the
// work. Each call to an SDK has its own try block, so an exception from one is logged and the
// remaining reports, the registry entry and the banner sum still follow. The texts are taken by
// value because the caller's strings are gone by the time the routine resumes.
Routine AdsManager::C_RegisterPaidEvent(E_AdType p_adType, std::string p_networkName, std::string p_adUnit,
                                        std::string p_adFormat, double p_revenue) {
    co_await WaitForSeconds(PAID_EVENT_DELAY);
    const std::string paid = Format("[AdsManager][RegisterPaidEvent] {0} Paid Event", p_adType);
    Log::Info(paid);
    FirebaseManager::CrashlyticsLog(paid);
    // The order counts: ad_format must stay at index 3, where it is replaced for the second event.
    std::vector<AnalyticsParameter> parameters = {
        {"ad_platform", "AppLovin"},          {"ad_source", p_networkName}, {"ad_unit_name", p_adUnit},
        {"ad_format", std::string(EnumName(p_adType))}, {"value", p_revenue},         {"currency", "USD"},
    };
    Log::Info("[AdsManager][RegisterPaidEvent] event ad_impression_applovin");
    try {
        AnalyticsSdk::Instance().LogEvent("ad_impression_applovin", parameters);
    } catch (const std::exception& e) {
        Log::Exception(e, "[AdsManager][RegisterPaidEvent] ad_impression_applovin");
    }
    co_await NextFrame{};

    // The first event carries the enumeration's name, such as "rewarded"; the second carries the
    // format text delivered by the SDK. The other parameters are the same in both.
    parameters[3] = AnalyticsParameter("ad_format", p_adFormat);
    Log::Info("[AdsManager][RegisterPaidEvent] event ad_impression");
    try {
        AnalyticsSdk::Instance().LogEvent("ad_impression", parameters);
    } catch (const std::exception& e) {
        Log::Exception(e, "[AdsManager][RegisterPaidEvent] ad_impression");
    }
    co_await NextFrame{};

    AttributionAdData adData("Applovin", "USD", p_revenue);
    adData.WithNetworkName(p_networkName).WithAdUnitId(p_adUnit).WithAdType(std::string(EnumName(p_adType)));
    Log::Info("[AdsManager][RegisterPaidEvent] Sent Singular ad revenue event");
    try {
        AttributionSdk::Instance().AdRevenue(adData);
    } catch (const std::exception& e) {
        Log::Exception(e, "[AdsManager][RegisterPaidEvent] attribution ad revenue");
    }
    co_await NextFrame{};

    Log::Info("[AdsManager][RegisterPaidEvent] Registering Ad revenue");
    // Checked here and not at the start, since several frames have passed and the data manager may
    // have gone in the meantime.
    if (DataManager::Instance && DataManager::Instance->adsRevenueSO) {
        DataManager::Instance->adsRevenueSO->AddAdRegistry(p_adType, p_revenue);
    }
    co_await NextFrame{};

    // Banner impressions are summed until a full-screen ad pays. For example, banners paying 0.01
    // and 0.02 bring the sum to 0.03; an interstitial paying 0.05 then logs a total of 0.08 and
    // sets the sum back to 0.
    if (p_adType == E_AdType::interstitial || p_adType == E_AdType::rewarded) {
        Log::Info(Format("[AdsManager][RegisterPaidEvent] {0} revenue {1} + bulk banner revenue {2} : {3}", p_adType, p_revenue,
                         bannerPendingRevenue, p_revenue + bannerPendingRevenue));
        bannerPendingRevenue = 0.0;
    } else {
        bannerPendingRevenue += p_revenue;
        Log::Info(Format("[AdsManager][RegisterPaidEvent] banner bulk banner revenue {0}", bannerPendingRevenue));
    }
    // Saved on both paths. Storing the 0 matters as much as storing a growing sum: otherwise the
    // next start would restore banner revenue that has already been joined to a full-screen ad.
    Preferences::SetFloat(std::string(BANNER_AD_REVENUE_SUM), static_cast<float>(bannerPendingRevenue));
}
