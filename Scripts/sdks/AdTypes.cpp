/*
 * Turns the advertising enumerations into their texts, and the environment's text back into its
 * value. The switches have no default case, so a compiler that checks enum switches can point out
 * a value added without a name. A number outside the enumeration falls through to the return after
 * the switch, which gives the name of the value numbered 0. The returned views point at string
 * literals, so they stay valid for the whole run and callers may keep them.
 */
#include "Scripts/sdks/AdTypes.h"

std::string_view EnumName(E_AdType p_type) {
    switch (p_type) {
        case E_AdType::banner: return "banner";
        case E_AdType::interstitial: return "interstitial";
        case E_AdType::rewarded: return "rewarded";
    }
    // Reached only by a number with no enumerator: an E_AdType made from 7 is named "banner".
    return "banner";
}

std::string_view EnumName(E_AdState p_state) {
    switch (p_state) {
        case E_AdState::None: return "None";
        case E_AdState::Loading: return "Loading";
        case E_AdState::WaitingToFetch: return "WaitingToFetch";
        case E_AdState::Ready: return "Ready";
        case E_AdState::Displaying: return "Displaying";
    }
    return "None";
}

std::string_view EnumName(E_AdStatus p_status) {
    switch (p_status) {
        case E_AdStatus::loaded_and_ready: return "loaded_and_ready";
        case E_AdStatus::failed_on_load: return "failed_on_load";
        case E_AdStatus::ad_open: return "ad_open";
        case E_AdStatus::ad_closed: return "ad_closed";
        case E_AdStatus::ad_failed_to_show: return "ad_failed_to_show";
        case E_AdStatus::ad_user_earned_reward: return "ad_user_earned_reward";
        case E_AdStatus::ad_leaving_application: return "ad_leaving_application";
    }
    return "loaded_and_ready";
}

std::string_view EnumName(E_PlayerAdStatus p_status) {
    switch (p_status) {
        case E_PlayerAdStatus::none: return "none";
        case E_PlayerAdStatus::interstitial_shown: return "interstitial_shown";
        case E_PlayerAdStatus::interstitial_closed: return "interstitial_closed";
        case E_PlayerAdStatus::rewarded_shown: return "rewarded_shown";
        case E_PlayerAdStatus::rewarded_earned: return "rewarded_earned";
        case E_PlayerAdStatus::rewarded_closed: return "rewarded_closed";
    }
    return "none";
}

std::string_view EnumName(E_AdsEnvironment p_environment) {
    // Whatever is not Production reads as Development, a number outside the enumeration included.
    return p_environment == E_AdsEnvironment::Production ? "Production" : "Development";
}

// The comparison is exact and case-sensitive: "production" or an empty name gives Development.
E_AdsEnvironment AdsEnvironmentFromName(std::string_view p_name) {
    return p_name == "Production" ? E_AdsEnvironment::Production : E_AdsEnvironment::Development;
}

std::string_view EnumName(E_RewardedAdType p_type) {
    switch (p_type) {
        case E_RewardedAdType::None: return "None";
        case E_RewardedAdType::skipLevel: return "skipLevel";
        case E_RewardedAdType::addNewFlask: return "addNewFlask";
        case E_RewardedAdType::undo: return "undo";
        case E_RewardedAdType::hint: return "hint";
    }
    return "None";
}
