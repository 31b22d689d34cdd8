/*
 * Sends the game's named events to the attribution and analytics services. Direct SDK calls run
 * inside Guarded, so a standard exception from one is logged and the next still runs. The
 * milestone event also needs SetPlayerProgress to have been called first, as it reads the current
 * level through that pointer.
 */
#include "Scripts/EventsManager/EventsManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Sdk/AnalyticsSdk.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"

using Platform::AttributionSdk;
using Platform::Log;

namespace {

// Borrowed: the object must outlive its use here, or be replaced through SetPlayerProgress. While
// null, milestones are logged as errors and not sent.
const PlayerProgressSO* gPlayerProgress = nullptr;

// Runs p_send at once, so lambdas may capture the caller's locals by reference. Only exceptions
// derived from std::exception are stopped.
template <class Send>
void Guarded(std::string_view p_what, Send p_send) {
    try {
        p_send();
    } catch (const std::exception& error) {
        Log::Error("<color=red>[EventsManager] Was not possible to send " + std::string(p_what) +
                   ". Exception: " + error.what() + " </color>");
    }
}

}  // namespace

void EventsManager::SetPlayerProgress(const PlayerProgressSO* p_playerProgress) { gPlayerProgress = p_playerProgress; }

void EventsManager::CompletedLevelsEvent(int p_levelsAmount) {
    if (!gPlayerProgress) {
        Log::Error("[CompletedLevelsEvent] no player progress set: call EventsManager::SetPlayerProgress once it is loaded");
        return;
    }
    const int currentLevel = gPlayerProgress->CurrentLevel();
    // The player's level opens the gate but the argument names the event: at level 20 with an
    // argument of 20, completed_20_levels is sent, while at level 21 nothing is, whatever the
    // argument.
    if (currentLevel % 10 != 0 || currentLevel > 100) return;
    Log::Info(Platform::Format("[CompletedLevelsEvent] completed {0} levels", p_levelsAmount));
    const std::string eventName = Platform::Format("[Event] completed_{0}_levels", p_levelsAmount);
    Guarded(eventName, [&] { AttributionSdk::Instance().Event(eventName); });
    Guarded("level end", [&] {
        Platform::AnalyticsSdk::Instance().LogEvent(Platform::AnalyticsSdk::kEventLevelEnd,
                                                    Platform::AnalyticsSdk::kParameterLevelName,
                                                    std::to_string(p_levelsAmount));
    });
}

void EventsManager::LogTotalRevenueFromAds24h(double p_totalRevenue) {
    Guarded("inter15_last24hr", [&] { AttributionSdk::Instance().CustomRevenue("inter15_last24hr", "USD", p_totalRevenue); });
    FirebaseManager::LogTotalRevenueFromAds24h(p_totalRevenue);
}

double EventsManager::RoundToThreeDecimals(double p_amount) {
    if (!std::isfinite(p_amount)) return p_amount;
    // A double times 1000 is exact in a 64-bit mantissa, so a half is seen as a half.
    static_assert(std::numeric_limits<long double>::digits >= 64, "exact scaling needs an extended long double");
    const long double thousandths = std::roundl(static_cast<long double>(p_amount) * 1000.0L);
    // Read back as text is read: the double nearest to the three-decimal number.
    char text[512];  // the largest double has 309 digits
    std::snprintf(text, sizeof text, "%.0Lfe-3", thousandths);
    return std::strtod(text, nullptr);
}

void EventsManager::LogPurchase(std::string_view p_packageName, double p_amount) {
    const double rounded = RoundToThreeDecimals(p_amount);
    Log::Info(Platform::Format("<color=yellow>[EventsManager] Logging purchase {0} {1}</color>", p_packageName, rounded));
    FirebaseManager::LogPurchase(p_packageName, rounded);
    Guarded("iaprevenue", [&] { AttributionSdk::Instance().CustomRevenue("iaprevenue", "EUR", rounded); });
}

void EventsManager::LogUnlockAchievement() {
    Guarded("unlock_achievement", [] { AttributionSdk::Instance().Event("unlock_achievement"); });
}

void EventsManager::LogRetentionEvent(std::string_view p_eventName) {
    Guarded(p_eventName, [&] { AttributionSdk::Instance().Event(p_eventName); });
}
