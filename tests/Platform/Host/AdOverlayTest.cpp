/*
 * Runs the simulated ad network over a headless software-rendered window and checks what the ad
 * overlay paints and how it handles presses. The fixture installs the presentation and the
 * network, then drives both with frames of virtual time, so countdowns pass without real waiting.
 * Tests read single pixels back to see whether an ad is there. A separate parameterised suite
 * checks the banner's geometry as pure arithmetic, without any window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Host/AdOverlay.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"

using namespace Platform;

namespace {

// The simulated network drawn by the headless software presentation, on the virtual clock.
struct AdOverlayFixture : ::testing::Test {
    static constexpr int kWidth = 540, kHeight = 960;
    HeadlessApp app{60};
    // Both pointers are borrowed: ownership moves to the app and to the SDK in SetUp, and the
    // tests keep these to reach the concrete types.
    HeadlessPresentation* screen = nullptr;
    SimulatedAdNetwork* network = nullptr;

    void SetUp() override {
        auto presentation = std::make_unique<HeadlessPresentation>(kWidth, kHeight, HeadlessRenderer::Software, 1);
        // The pointer has to be taken before the move, which leaves the unique_ptr empty.
        screen = presentation.get();
        app.SetBackend(std::move(presentation));
        SimulatedAdNetwork::Options options;
        options.fillRate = 1.0;
        options.clock = SimulatedAdNetwork::Clock::Virtual;
        options.interstitialCountdown = 3.0;
        auto sim = std::make_unique<SimulatedAdNetwork>(options);
        network = sim.get();
        AdMediationSdk::Install(std::move(sim));
        // The three virtual seconds afterwards give initialisation time to finish before a test
        // loads an ad.
        network->InitializeSdk({});
        Advance(3.0);
    }
    // The pause flag is reached through static calls and a shown interstitial sets it. Clearing it
    // here keeps a test that stopped while an ad was up from leaving the next one paused.
    void TearDown() override { Application::NotifyPause(false); }
    void Advance(double seconds) {
        // One frame is a sixtieth of a second, so 0.5 gives 30 frames. After each frame the loop
        // waits until no notification is due any more; otherwise virtual time could run ahead of
        // callbacks that are still to be delivered.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            app.AdvanceFrames(1);
            while (network->DueNotifications() > 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    // The cast is valid because SetUp asks for HeadlessRenderer::Software; with another renderer
    // it would be undefined behaviour.
    Rgba8 Pixel(int x, int y) { return static_cast<SoftwareRenderBackend*>(screen->renderer())->PixelAt(x, y); }
    // A press and release at a point given from the top left.
    void Tap(Vec2 topLeft) { Input::SimulateTap({topLeft.x, static_cast<float>(kHeight) - topLeft.y}); }
    static std::filesystem::path Shot(const char* name) { return std::filesystem::path(DECANT_BINARY_DIR) / name; }
};

// Allows a difference of up to 7 in each colour channel and ignores alpha.
bool Near(Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8; }

}  // namespace

TEST_F(AdOverlayFixture, AShownInterstitialCoversTheWindowTakesThePressesAndClosesAfterItsCountdown) {
    network->LoadInterstitial("unit");
    Advance(3.0);
    network->ShowInterstitial("unit", "", "");
    Advance(0.5);
    EXPECT_TRUE(Application::IsPaused());
    // The marking band across the top, in its yellow.
    EXPECT_TRUE(Near(Pixel(5, 5), Rgba8{250, 214, 64, 255}));
    EXPECT_TRUE(screen->SavePng(Shot("ad-interstitial-countdown.png")));

    // A press on the game under the card reaches nothing; the close control is not offered yet.
    const AdOverlay::Box close = AdOverlay::CloseControl(kWidth, kHeight);
    // Asking the overlay for its control's position keeps the test correct if the layout moves.
    const Vec2 closeCentre{close.x + close.width / 2, close.y + close.height / 2};
    Tap({kWidth / 2.0f, kHeight / 2.0f});
    app.AdvanceFrames(1);
    // The overlay takes the press before the game's input sees it, so no touch is reported even
    // though a frame has passed.
    EXPECT_EQ(Input::touchCount(), 0);
    Tap(closeCentre);
    Advance(0.2);
    EXPECT_TRUE(network->ShownCard());

    // About 0.7 seconds have passed since the ad was shown; three more carry it beyond the 3
    // second countdown, so the same press now closes it.
    Advance(3.0);
    EXPECT_TRUE(screen->SavePng(Shot("ad-interstitial-closable.png")));
    Tap(closeCentre);
    Advance(0.3);
    EXPECT_FALSE(network->ShownCard());
    EXPECT_FALSE(Application::IsPaused());
    EXPECT_FALSE(Near(Pixel(5, 5), Rgba8{250, 214, 64, 255}));
}

TEST_F(AdOverlayFixture, AShownBannerIsAStripAtTheBottomCentre) {
    network->CreateBanner("banner", BannerPosition::BottomCenter);
    Advance(3.0);
    app.AdvanceFrames(1);
    // Sampled once the banner has had time to load but before it is shown, as the reference for an
    // empty window.
    const Rgba8 before = Pixel(kWidth / 2, kHeight - 3);
    network->ShowBanner("banner");
    Advance(0.2);
    const AdOverlay::Box strip = AdOverlay::BannerStrip(kWidth, kHeight, Screen::dpi());
    EXPECT_NEAR(strip.x + strip.width / 2, kWidth / 2.0f, 1.0f);
    EXPECT_NEAR(strip.y + strip.height, static_cast<float>(kHeight), 1.0f);
    EXPECT_LT(strip.height, kHeight * 0.1f);
    // The strip reaches half its width to either side of the centre, so an offset of 0.3 is still
    // inside it.
    EXPECT_FALSE(Near(Pixel(kWidth / 2 + static_cast<int>(strip.width * 0.3f), kHeight - 3), before));
    EXPECT_TRUE(Near(Pixel(kWidth / 2, static_cast<int>(strip.y) - 4), before));  // nothing above it
    EXPECT_TRUE(screen->SavePng(Shot("ad-banner.png")));
    network->HideBanner("banner");
    app.AdvanceFrames(1);
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight - 3), before));
}

// One window and the strip expected for it, in pixels. The name is there to identify the case in a
// failure message.
struct BannerSizeCase {
    const char* screen;
    int width, height;
    float dpi;
    float stripWidth, stripHeight;
};

// 320 x 50 points on phones, 728 x 90 where the leaderboard fits, scaled to the density, centred
// at the bottom; never the whole width of a landscape window.
class BannerStripSize : public ::testing::TestWithParam<BannerSizeCase> {};

TEST_P(BannerStripSize, IsAStandardBannerCentredAtTheBottom) {
    const BannerSizeCase c = GetParam();
    const AdOverlay::Box strip = AdOverlay::BannerStrip(c.width, c.height, c.dpi);
    EXPECT_NEAR(strip.width, c.stripWidth, 0.5f) << c.screen;
    EXPECT_NEAR(strip.height, c.stripHeight, 0.5f) << c.screen;
    EXPECT_NEAR(strip.x + strip.width / 2, c.width / 2.0f, 0.5f) << c.screen;
    EXPECT_NEAR(strip.y + strip.height, static_cast<float>(c.height), 0.5f) << c.screen;
}
// At 480 dpi the scale is 480 / 160 = 3, giving 960 x 150; at 320 dpi it is 2, giving 1456 x 180.
// At 96 dpi the sizes stay at 1x instead of shrinking. The phone reporting 160 gets 80% of its
// width, 864, and a height of 864 * 50 / 320 = 135. A 300 pixel window caps the width, and the
// height follows: 300 * 50 / 320 = 46.875.
INSTANTIATE_TEST_SUITE_P(
    Screens, BannerStripSize,
    ::testing::Values(BannerSizeCase{"desktop landscape", 1920, 1080, 96, 728, 90},
                      BannerSizeCase{"phone, 3x", 1080, 1920, 480, 960, 150},
                      BannerSizeCase{"phone reporting no real density", 1080, 1920, 160, 864, 135},
                      BannerSizeCase{"tablet, 2x", 1536, 2048, 320, 1456, 180},
                      BannerSizeCase{"narrow desktop window", 600, 900, 96, 320, 50},
                      BannerSizeCase{"window narrower than a banner", 300, 600, 96, 300, 46.875f}));
