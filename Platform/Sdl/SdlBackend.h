// The desktop device over SDL2, the first filler of Backend.h: every entry is filled here.
//
// With a window (OpenWindow): an SDL window (portrait 540 x 960 by default, resizable, high-DPI
// aware), its renderer, the audio device (opened right after the first present) and the event pump. Mouse (as one finger) and touch
// fingers become touches; the keys the game answers to (Escape and the back button, Backspace,
// Enter, Z, the digits of both rows and the keypad) key presses; minimise, focus loss and the
// mobile background events the app's pause notification, and their opposites resume; quit the
// application's quit request; window resizes the screen size; the screen saver is held off while
// the game asks the screen to stay awake. Between frames the loop waits here for the next event
// or its deadline (it never spins); every event wakes it and asks for the frame to be drawn, so
// an input shows in the frame that handles it, and another thread wakes it through an event of
// its own. Nothing is drawn while the window is hidden or minimised; showing it again draws at once.
//
// Without a window (WithoutWindow): the device backend of runs that open none of their own
// (headless runs, tests, benchmarks, the time before the window opens): nothing polled or drawn.
//
// Both: font files opened with SDL_ttf, SDL's software renderer onto an offscreen surface, SDL's
// simple message box for error dialogs (over the window when there is one; none when dialogs
// are off), SDL's preference path as the data directory's default, the steady clock.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Core/Math.h"
#include "Platform/Host/PresentationBackend.h"

struct SDL_Window;

namespace Platform {

class SdlAudioDevice;
class SdlRenderBackend;

struct WindowSettings {
    std::string title = "Decant";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool audio = true;
};

class SdlBackend final : public PresentationBackend {
public:
    // Null (and an error line) when no window can be opened (no display).
    static std::unique_ptr<SdlBackend> OpenWindow(const WindowSettings& settings = {});
    // No window; error dialogs in boxes of their own when `showErrorDialogs`, else log only.
    static std::unique_ptr<SdlBackend> WithoutWindow(bool showErrorDialogs);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void Draw() override;
    bool CanBeSeen() const override;
    void SetScreenSleepAllowed(bool allowed) override;
    void OnTargetFrameRateChanged(int /*framesPerSecond*/) override {}
    RenderBackend* renderer() override;
    bool AudioDevicePlays() const override;
    std::shared_ptr<FontFace> OpenFontFace(const std::string& path) override;
    std::shared_ptr<RenderBackend> CreateOffscreenRenderer(int width, int height) override;
    bool ShowErrorDialog(const std::string& title, const std::string& message) override;
    std::filesystem::path DefaultDataDirectory() override;
    double Now() override;
    void WaitForEvents(double seconds) override;
    WakeFunction Waker() const override;

    SDL_Window* window() const { return _window; }

    // SDL's per-user folder for the app ("~/.local/share/Decant/" on Linux).
    static std::filesystem::path PreferencePath();

protected:
    void CollectEvents() override;

private:
    explicit SdlBackend(bool showErrorDialogs);
    void UpdateScreen();
    Vec2 WindowToScreen(int x, int y) const;

    SDL_Window* _window = nullptr;
    bool _videoStarted = false;
    std::unique_ptr<SdlRenderBackend> _renderer;
    std::unique_ptr<SdlAudioDevice> _audio;
    bool _audioWanted = false;  // opened after the first present
    bool _showErrorDialogs = true;
    bool _mouseDown = false;
    bool _minimised = false;
    bool _focused = true;
};

}  // namespace Platform
