// The game's named events: completed-levels milestones, the rolling 24-hour ad revenue total, and
// the purchase, achievement and retention events the game keeps for later use. Attribution events
// go to Platform::AttributionSdk, the analytics half through FirebaseManager or the analytics SDK.
// No state beyond the progress it reads the current level from.
#pragma once

#include <string_view>

class PlayerProgressSO;

class EventsManager {
public:
    // The progress whose current level decides the milestones; the data manager sets it when it
    // has loaded the progress. Not owned.
    static void SetPlayerProgress(const PlayerProgressSO* p_playerProgress);

    // Sends the milestone when the player's current level (not the argument) is a multiple of 10
    // up to 100.
    static void CompletedLevelsEvent(int p_levelsAmount);
    static void LogTotalRevenueFromAds24h(double p_totalRevenue);
    static void LogPurchase(std::string_view p_packageName, double p_amount);
    static void LogUnlockAchievement();
    static void LogRetentionEvent(std::string_view p_eventName);

    // The amount as it reads back after formatting with three decimals (halves away from zero).
    static double RoundToThreeDecimals(double p_amount);
};
