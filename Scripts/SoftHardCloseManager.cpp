/*
 * Times each pause of the app and tells listeners when it starts and ends. The pause callback
 * stores the start time as text in the preferences; the resume callback waits for the end of the
 * frame, reads that text back and works out the minutes. Both events are raised after the state
 * they concern is set, so handlers can read softCloseDueAd or SoftCloseMinutes.
 */
#include "Scripts/SoftHardCloseManager.h"

#include <chrono>
#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/Preferences.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;

Event<> SoftHardCloseManager::OnBeforeSoftClose;
Event<> SoftHardCloseManager::OnAfterSoftClose;
int SoftHardCloseManager::SoftCloseMinutes = 0;

void SoftHardCloseManager::Awake() {
    // A time left by an earlier run would otherwise be measured as a pause of this one.
    Preferences::DeleteKey(std::string(SOFT_CLOSE_TIMER_KEY));
    _pauseSubscription = Application::OnApplicationPause.Add([this](bool p_paused) { OnApplicationPause(p_paused); });
}

// The subscribed callback captures this, so it must be gone before the component is.
void SoftHardCloseManager::OnDestroy() { _pauseSubscription.Reset(); }

void SoftHardCloseManager::OnApplicationPause(bool p_paused) {
    if (p_paused) {
        BeforeSoftClose();
    } else {
        StartRoutine(C_AfterSoftCloseAtEndOfFrame());
    }
}

Routine SoftHardCloseManager::C_AfterSoftCloseAtEndOfFrame() {
    co_await EndOfFrame{};
    AfterSoftClose();
}

void SoftHardCloseManager::BeforeSoftClose() {
    const AdsManager* ads = AdsManager::Instance;
    // Sampled as the pause begins and kept through the resume, so it still tells that an ad caused
    // the pause after the ad has closed.
    _softCloseDueAd = ads && (ads->state_interstitial == E_AdState::Displaying || ads->state_rewarded == E_AdState::Displaying);
    Log::Info(Format("[SoftHardCloseManager][BeforeSoftClose] _softCloseDueAd {0}", _softCloseDueAd));
    const WallClock::time_point now = clock();
    Preferences::SetString(std::string(SOFT_CLOSE_TIMER_KEY), FormatUtcTime(now, kInvariantPattern));
    OnBeforeSoftClose.Raise();
    const std::string local = FormatLocalTime(now, kInvariantPattern);
    Log::Info("[SoftHardCloseManager] Game went to soft close at " + local);
    FirebaseManager::CrashlyticsLog("[SoftHardCloseManager] Game went to soft close at  " + local);
}

void SoftHardCloseManager::AfterSoftClose() {
    const WallClock::time_point now = clock();
    // Without a stored time the default is the present moment, which gives a pause of 0 minutes.
    const std::string stored =
        Preferences::GetString(std::string(SOFT_CLOSE_TIMER_KEY), FormatUtcTime(now, kInvariantPattern));
    if (const auto parsed = ParseInvariantUtc(stored)) _cachedDateTime = *parsed;
    // The cast drops the remainder: a pause of 1 minute 59 seconds counts as 1.
    SoftCloseMinutes = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(now - _cachedDateTime).count());
    OnAfterSoftClose.Raise();
    const std::string local = FormatLocalTime(now, kInvariantPattern);
    Log::Info("[SoftHardCloseManager]  Game returned from soft close at " + local);
    FirebaseManager::CrashlyticsLog("[SoftHardCloseManager] Game returned from soft close at " + local);
}
