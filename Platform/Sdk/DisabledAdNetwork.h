// The ad network of a build or run without ads (`decant --ads off`, and the default until another
// is installed): it accepts every call and never answers, so the game's ad manager stays in its
// initialising state, no load is ever made and no ad is ever ready.
#pragma once

#include "Platform/Sdk/AdMediationSdk.h"

namespace Platform {

class DisabledAdNetwork final : public AdMediationSdk {
public:
    void SetSdkKey(std::string_view) override {}
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string>) override {}
    void SetHasUserConsent(bool) override {}
    void SetIsAgeRestrictedUser(bool) override {}
    void SetDoNotSell(bool) override {}
    void InitializeSdk(std::vector<std::string>) override {}
    bool IsInitialized() const override { return false; }
    void ShowMediationDebugger() override {}
    void LoadInterstitial(std::string_view) override {}
    bool IsInterstitialReady(std::string_view) const override { return false; }
    void ShowInterstitial(std::string_view, std::string_view, std::string_view) override {}
    void LoadRewardedAd(std::string_view) override {}
    bool IsRewardedAdReady(std::string_view) const override { return false; }
    void ShowRewardedAd(std::string_view, std::string_view, std::string_view) override {}
    void SetBannerExtraParameter(std::string_view, std::string_view, std::string_view) override {}
    void CreateBanner(std::string_view, BannerPosition) override {}
    void ShowBanner(std::string_view) override {}
    void HideBanner(std::string_view) override {}
    void DestroyBanner(std::string_view) override {}
};

}  // namespace Platform
