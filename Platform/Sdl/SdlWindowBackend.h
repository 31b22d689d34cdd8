// The desktop device: an SDL window (portrait 540 x 960 by default, resizable, high-DPI aware),
// its renderer, the audio device and the event pump.
//
// Implemented: mouse (as one finger) and touch fingers to touches; the keys the game answers to
// (Escape and the back button, Backspace, Enter, Z, the digits of both rows and the keypad) to
// key presses; minimise, focus loss and the mobile background events to the app's pause
// notification, and their opposites to resume; quit to the application's quit request; window
// resizes to the screen size; the screen saver held off while the game asks the screen to stay
// awake; SDL's preference path as the data directory.
// Frame pacing is the application loop's: between frames it waits here for the next event or
// its deadline (it never spins), and every event wakes it and asks for the frame to be drawn, so
// an input shows in the frame that handles it. Nothing is drawn while the window is hidden or
// minimised; showing it again draws at once.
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

class SdlWindowBackend final : public PresentationBackend {
public:
    // Null (and an error line) when no window can be opened (no display).
    static std::unique_ptr<SdlWindowBackend> Create(const WindowSettings& settings = {});
    ~SdlWindowBackend() override;

    RenderBackend* renderer() override;
    void SetScreenSleepAllowed(bool allowed) override;
    bool CanBeSeen() const override;
    void WaitForEvents(double seconds) override;
    SDL_Window* window() const { return _window; }

    // SDL's per-user folder for the app ("~/.local/share/Decant/" on Linux).
    static std::filesystem::path PreferencePath();

protected:
    void CollectEvents() override;

private:
    SdlWindowBackend() = default;
    void UpdateScreen();
    Vec2 WindowToScreen(int x, int y) const;

    SDL_Window* _window = nullptr;
    std::unique_ptr<SdlRenderBackend> _renderer;
    std::unique_ptr<SdlAudioDevice> _audio;
    bool _mouseDown = false;
    bool _minimised = false;
    bool _focused = true;
};

}  // namespace Platform
