// The SDL backend fills every entry of Backend.h with a working service, with a window (under
// SDL's dummy video driver) and without one (the device backend of headless runs and tests).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/RenderBackend.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdl/SdlBackend.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

// The services both kinds share: fonts, offscreen drawing, the data directory's default (SDL's
// preference path, here under a scratch XDG data home) and a rising clock.
void ExpectSdlBackendServices(SdlBackend& backend) {
    const std::string fontFile = Fonts::FindFontFile("DejaVuSans.ttf");
    ASSERT_FALSE(fontFile.empty()) << "install fonts-dejavu-core";
    EXPECT_NE(backend.OpenFontFace(fontFile), nullptr);
    EXPECT_NE(backend.CreateOffscreenRenderer(32, 32), nullptr);

    TestSupport::ScopedDataDirectory scratch;
    std::optional<std::string> savedXdg;
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) savedXdg = xdg;
    ::setenv("XDG_DATA_HOME", scratch.Path().c_str(), 1);
    EXPECT_EQ(backend.DefaultDataDirectory(), scratch.Path() / "Decant" / "");
    if (savedXdg) {
        ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }

    const double before = backend.Now();
    backend.WaitForEvents(0.002);
    EXPECT_GT(backend.Now(), before);
}

}  // namespace

TEST(SdlBackend, WithoutAWindowItLendsEveryDeviceServiceAndShowsNothing) {
    auto backend = SdlBackend::WithoutWindow(false);
    ExpectSdlBackendServices(*backend);
    EXPECT_EQ(backend->renderer(), nullptr);
    EXPECT_FALSE(backend->CanBeSeen());
    EXPECT_FALSE(backend->AudioDevicePlays());
    EXPECT_EQ(backend->Waker(), nullptr);  // nothing waits in it for events
    EXPECT_FALSE(backend->ShowErrorDialog("Decant", "a dialog that must not open"));
}

TEST(SdlBackend, WithAWindowEveryEntryIsFilled) {
    WindowSettings settings;
    settings.audio = false;
    auto backend = SdlBackend::OpenWindow(settings);
    ASSERT_NE(backend, nullptr) << "run with SDL_VIDEODRIVER=dummy";
    ExpectSdlBackendServices(*backend);
    ASSERT_NE(backend->renderer(), nullptr);
    EXPECT_GT(backend->renderer()->Width(), 0);
    EXPECT_TRUE(backend->CanBeSeen());
    EXPECT_FALSE(backend->AudioDevicePlays());  // asked for none

    // The waker puts an event of its own on SDL's queue, which ends the loop's wait.
    const Backend::WakeFunction waker = backend->Waker();
    ASSERT_NE(waker, nullptr);
    SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
    waker();
    EXPECT_EQ(SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT), SDL_TRUE);
    SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
}

// The first frame does not wait for the sound server: the device opens right after it is presented.
TEST(SdlBackend, TheAudioDeviceOpensRightAfterTheFirstPresent) {
    HeadlessApp app{60};
    auto window = SdlBackend::OpenWindow();
    ASSERT_NE(window, nullptr) << "run with SDL_VIDEODRIVER=dummy";
    SdlBackend* backend = window.get();
    app.SetBackend(std::move(window));
    EXPECT_FALSE(backend->AudioDevicePlays());
    app.AdvanceFrames(1);
    EXPECT_TRUE(backend->AudioDevicePlays()) << "run with SDL_AUDIODRIVER=dummy";
}
