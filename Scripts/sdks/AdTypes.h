// The advertising enumerations shared by the ad manager, the revenue registry and the game: ad
// formats, the per-format state, the status values written to the crash report, the build's ad
// environment and what a rewarded ad pays. Their names are the texts of log lines, crash-report
// values and analytics parameters; their numbers are stored in the revenue registry file.
#pragma once

#include <cstdint>
#include <string_view>

enum class E_AdType : std::int32_t { banner = 0, interstitial = 1, rewarded = 2 };
std::string_view EnumName(E_AdType p_type);

enum class E_AdState : std::int32_t { None = 0, Loading = 1, WaitingToFetch = 2, Ready = 3, Displaying = 4 };
std::string_view EnumName(E_AdState p_state);

enum class E_AdStatus : std::int32_t {
    loaded_and_ready = 0,
    failed_on_load = 1,
    ad_open = 2,
    ad_closed = 3,
    ad_failed_to_show = 4,
    ad_user_earned_reward = 5,
    ad_leaving_application = 6,
};
std::string_view EnumName(E_AdStatus p_status);

enum class E_PlayerAdStatus : std::int32_t {
    none = 0,
    interstitial_shown = 1,
    interstitial_closed = 2,
    rewarded_shown = 3,
    rewarded_earned = 4,
    rewarded_closed = 5,
};
std::string_view EnumName(E_PlayerAdStatus p_status);

enum class E_AdsEnvironment : std::int32_t { Development = 0, Production = 1 };
std::string_view EnumName(E_AdsEnvironment p_environment);
// "Production" names Production; anything else is Development.
E_AdsEnvironment AdsEnvironmentFromName(std::string_view p_name);

// hint: one hint of the level in play, shown at once.
enum class E_RewardedAdType : std::int32_t { None = 0, skipLevel = 1, addNewFlask = 2, undo = 3, hint = 4 };
std::string_view EnumName(E_RewardedAdType p_type);
