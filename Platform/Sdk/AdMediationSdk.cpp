/*
 * Keeps the process's access to the installed ad network in one place and turns the SDK's enums
 * into text. Instance and Install both go through the same installer, whose factory supplies a
 * DisabledAdNetwork.
 */
#include "Platform/Sdk/AdMediationSdk.h"

#include "Platform/Sdk/DisabledAdNetwork.h"
#include "Platform/Sdk/SdkInstaller.h"

namespace Platform {
namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
SdkInstaller<AdMediationSdk>& InstalledAdNetwork() {
    static SdkInstaller<AdMediationSdk> installed(
        []() -> std::unique_ptr<AdMediationSdk> { return std::make_unique<DisabledAdNetwork>(); });
    return installed;
}
}  // namespace

std::string_view EnumName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "Banner";
}

// Not interchangeable with EnumName: Interstitial gives "INTER" here and "Interstitial" there.
std::string_view SdkFormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "BANNER";
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
    }
    return "BANNER";
}

// The view points at a string literal, so callers may keep it.
std::string_view EnumName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified: return "Unspecified";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::AdLoadFailed: return "AdLoadFailed";
        case AdErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NetworkTimeout: return "NetworkTimeout";
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
        case AdErrorCode::InvalidAdUnitId: return "InvalidAdUnitId";
        case AdErrorCode::SdkNotInitialized: return "SdkNotInitialized";
    }
    return "Unspecified";
}

AdMediationSdk& AdMediationSdk::Instance() { return InstalledAdNetwork().Get(); }

void AdMediationSdk::Install(std::unique_ptr<AdMediationSdk> sdk) { InstalledAdNetwork().Install(std::move(sdk)); }

}  // namespace Platform
