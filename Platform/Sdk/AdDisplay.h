// What an ad network shows on the device's screen, for networks whose ads the host draws itself
// (the simulated network; a real SDK opens its own views and has no AdDisplay). The host's
// presentation calls Tick once a frame on the main thread, draws the full-screen card and the
// banner strip it reports, and routes the player's presses on the card here. While a card is up it
// takes every pointer event: the game under it sees none.
#pragma once

#include <optional>
#include <string>

#include "Platform/Sdk/AdMediationSdk.h"

namespace Platform {

// The full-screen ad on screen.
struct AdCardView {
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string creative;       // the advertised (fictional) product
    int creativeIndex = 0;      // picks the card's colours
    double countdown = 0.0;     // seconds, in all
    double secondsLeft = 0.0;   // of the countdown; 0 once it has run out
    bool closable = false;      // the close control is offered
    bool rewardEarned = false;  // rewarded: the countdown ran out, closing pays
    bool testMode = false;      // the device is a registered test device
};

// The banner strip, while shown and loaded.
struct BannerView {
    std::string networkName;
    std::string creative;
    int creativeIndex = 0;
    bool adaptive = false;  // "adaptive_banner" was asked for (the host draws the standard sizes all the same)
    BannerPosition position = BannerPosition::BottomCenter;
};

class AdDisplay {
public:
    virtual ~AdDisplay() = default;

    // Main thread, once a frame: moves the network's clock and the card's countdown on.
    virtual void Tick(double unscaledSeconds) = 0;
    virtual std::optional<AdCardView> ShownCard() const = 0;
    virtual std::optional<BannerView> ShownBanner() const = 0;
    // The player pressed the card's close control; refused (false) while none is offered.
    virtual bool PressClose() = 0;
};

}  // namespace Platform
