/*
 * Runs the game in an SDL window: it brings up video, window and renderer in that order, turns SDL
 * events into input, pause and focus notifications, and sleeps between frames. CollectEvents keeps
 * the minimised, focused and mouse-button state that the pause decision, CanBeSeen and pointer
 * handling rely on. Positions handed to Input are in renderer pixels with y pointing up, so SDL's
 * window units and downward y are converted first. A backend made without a window shares the
 * class: its event collection does nothing and its waits are plain sleeps.
 */
#include "Platform/Sdl/SdlBackend.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <SDL.h>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Sdl/SdlAudioDevice.h"
#include "Platform/Sdl/SdlFontFace.h"
#include "Platform/Sdl/SdlRenderBackend.h"

namespace Platform {
namespace {
// The game's key for an SDL key, nullopt for the keys it does not answer to.
std::optional<Key> GameKey(SDL_Keycode p_key) {
    switch (p_key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // a phone's back button puts things away like Escape
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_z: return Key::Z;
        default: break;
    }
    // SDL's digit codes are consecutive, so the difference is the digit itself.
    if (p_key >= SDLK_0 && p_key <= SDLK_9) return DigitKey(static_cast<int>(p_key - SDLK_0));
    // The keypad codes run 1 to 9 with 0 after them, hence the offset and the separate test for 0
    // below: SDLK_KP_7 - SDLK_KP_1 is 6, plus 1 gives 7.
    if (p_key >= SDLK_KP_1 && p_key <= SDLK_KP_9) return DigitKey(static_cast<int>(p_key - SDLK_KP_1) + 1);
    if (p_key == SDLK_KP_0) return Key::Digit0;
    return std::nullopt;
}

// An event of our own that only ends the loop's wait (FrameDemand::Wake from another thread).
Uint32 g_wakeEvent = static_cast<Uint32>(-1);

// CollectEvents has no case for this event type, but like any event it still requests a frame
// there.
void PushWakeEvent() {
    SDL_Event event{};
    event.type = g_wakeEvent;
    SDL_PushEvent(&event);  // thread-safe; a full queue wakes the loop anyway
}

// Seconds on a clock that never steps back when the system time is changed. Its zero point is
// arbitrary, so only differences between two readings mean anything.
double SdlSteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SdlBackend::SdlBackend(bool showErrorDialogs) : _showErrorDialogs(showErrorDialogs) {}

// Starts no SDL subsystem, so the destructor has none to shut down.
std::unique_ptr<SdlBackend> SdlBackend::WithoutWindow(bool showErrorDialogs) {
    return std::unique_ptr<SdlBackend>(new SdlBackend(showErrorDialogs));
}

std::filesystem::path SdlBackend::PreferencePath() {
    char* path = SDL_GetPrefPath("", "Decant");
    // SDL returns null when it cannot find or create the folder; the caller then gets an empty
    // path.
    if (!path) return {};
    std::filesystem::path result(path);
    // The string belongs to the caller and must go back through SDL's own allocator, after the
    // path has copied it.
    SDL_free(path);
    return result;
}

std::unique_ptr<SdlBackend> SdlBackend::OpenWindow(const WindowSettings& settings) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive once, as fingers
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // held off explicitly while the game asks
    // SDL counts subsystem starts, so each success here needs exactly one matching quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("[Window] SDL video could not start: ") + SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is
    // worse than a clear refusal, unless those drivers were asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // The null test comes first because a string must not be compared with a null pointer. With
    // SDL_VIDEODRIVER=dummy and the dummy driver running, the window opens; with the variable
    // unset and "offscreen" chosen, it is refused.
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        Log::Error("[Window] No display to open a window on (SDL chose the \"" + driver +
                   "\" video driver); run with --headless to play without one");
        // No backend exists yet whose destructor would do this, so the start is undone by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend(true));
    // Set before the window is created: from here on an early return destroys the backend, and its
    // destructor quits the subsystems only when this flag is set.
    backend->_videoStarted = true;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    backend->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, flags);
    if (!backend->_window) {
        Log::Error(std::string("[Window] Could not open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(backend->_window, 270, 360);
    backend->_renderer = SdlRenderBackend::ForWindow(backend->_window);
    if (!backend->_renderer) return nullptr;
    // Needs both window and renderer, and gives Screen its real size before the first frame is
    // laid out.
    backend->UpdateScreen();
    // The audio device opens after the first present (Draw): nothing sounds in the first frame,
    // and opening it (the sound server's connection, the device's thread) need not delay it.
    backend->_audioWanted = settings.audio;
    // The event number is registered once per process and reused by later windows. SDL returns the
    // same -1 when it has no numbers left, and Waker then offers no wake function.
    if (g_wakeEvent == static_cast<Uint32>(-1)) g_wakeEvent = SDL_RegisterEvents(1);
    return backend;
}

// Takes things down in reverse order of dependence: the audio device first, then the renderer,
// which draws into the window, then the window, and the video subsystem last.
SdlBackend::~SdlBackend() {
    _audio.reset();
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    if (!_videoStarted) return;
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::Draw() {
    PresentationBackend::Draw();
    if (_audioWanted && presentedFrames() > 0) {
        // Cleared before the attempt, so a device that fails to open is not tried again on each
        // frame.
        _audioWanted = false;
        _audio = std::make_unique<SdlAudioDevice>(AudioMixer::Shared());
        _audio->Open();
    }
}

RenderBackend* SdlBackend::renderer() { return _renderer.get(); }

// False until the first frame has been presented, and afterwards too if the device could not be
// opened.
bool SdlBackend::AudioDevicePlays() const { return _audio && _audio->IsOpen(); }

std::shared_ptr<FontFace> SdlBackend::OpenFontFace(const std::string& path) { return SdlFontFace::Open(path); }

std::shared_ptr<RenderBackend> SdlBackend::CreateOffscreenRenderer(int width, int height) {
    return SdlRenderBackend::Offscreen(width, height);
}

bool SdlBackend::ShowErrorDialog(const std::string& title, const std::string& message) {
    if (!_showErrorDialogs) return false;
    // Over the window when there is one, else a box of its own; SDL reports a failure to show it
    // (no display), and the message stays in the log only.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), _window) == 0) return true;
    Log::Warning(std::string("[SdlBackend] SDL could not show the message box: ") + SDL_GetError());
    return false;
}

std::filesystem::path SdlBackend::DefaultDataDirectory() { return PreferencePath(); }

double SdlBackend::Now() { return SdlSteadySeconds(); }

// Null without a window, because WaitForEvents then sleeps and no event could cut that short.
Backend::WakeFunction SdlBackend::Waker() const {
    return _window && g_wakeEvent != static_cast<Uint32>(-1) ? PushWakeEvent : nullptr;
}

void SdlBackend::SetScreenSleepAllowed(bool allowed) {
    if (!_videoStarted) return;
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

// Both sources are needed: _minimised also covers the app being sent to the background, while the
// window's flags show its present state even if the event for a change has not been collected yet.
bool SdlBackend::CanBeSeen() const {
    if (_minimised || !_window) return false;
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlBackend::WaitForEvents(double seconds) {
    if (!_window) {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    // Whole milliseconds, rounded down: waking a fraction early costs nothing, late costs a frame.
    const int milliseconds = static_cast<int>(seconds * 1000.0);
    // The null pointer leaves the event that ended the wait in the queue for CollectEvents. A wait
    // of 0.0105 s becomes 10 ms; anything under 1 ms, or negative, returns at once.
    if (milliseconds > 0) SDL_WaitEventTimeout(nullptr, milliseconds);
}

void SdlBackend::UpdateScreen() {
    // Must come first, as the sizes read below are the renderer's. On a high-density display these
    // are pixels and can exceed the window's own size.
    _renderer->RefreshSize();
    Screen::SetSize(std::max(1, _renderer->Width()), std::max(1, _renderer->Height()));
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(_window);
    // When SDL cannot tell the density, the value Screen already has is kept.
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f) Screen::SetDpi(dpi);
    Screen::SetSafeArea(std::nullopt);  // a desktop window has no cut-outs
}

// Scales window units to screen pixels and flips y. In a 400x600 window with an 800x1200 screen,
// (100, 150) becomes (200, 1200 - 300) = (200, 900). The lower bound of 1 on the window size
// prevents a division by zero.
Vec2 SdlBackend::WindowToScreen(int x, int y) const {
    int windowWidth = 1, windowHeight = 1;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    const float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, windowWidth));
    const float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(1, windowHeight));
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

void SdlBackend::CollectEvents() {
    if (!_window) return;
    // Either condition alone pauses, so a window restored without focus stays paused until it
    // gains it.
    auto setPaused = [this]() { Application::NotifyPause(_minimised || !_focused); };
    SDL_Event event;
    // Empties the queue, so all input that has arrived by now counts for this frame.
    while (SDL_PollEvent(&event)) {
        // Input, a window shown, exposed or resized: whatever the device says is drawn this frame.
        FrameDemand::Request();
        switch (event.type) {
            case SDL_QUIT:
                if (Application::Exists()) Application::Get().RequestQuit(0);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The contents of render-target textures are lost at this point, so the renderer
                // has to be told.
                if (_renderer) _renderer->OnTargetsReset();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            // Both background events may arrive in turn; handling the second merely sets the same
            // state again.
            case SDL_APP_DIDENTERBACKGROUND:
                _minimised = true;
                setPaused();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                _minimised = false;
                setPaused();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreen(); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        _minimised = true;
                        setPaused();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        _minimised = false;
                        setPaused();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The flag changes before the handlers run, and the focus notification
                        // goes out before the pause one, on loss and gain alike.
                        _focused = false;
                        Application::OnApplicationFocus.Raise(false);
                        setPaused();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        _focused = true;
                        Application::OnApplicationFocus.Raise(true);
                        setPaused();
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL synthesises from touches are dropped here as well as by
                // the hint, since the finger cases below already report those touches.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                _mouseDown = true;
                Input::QueueEvent({PointerEvent::Kind::Down, kMousePointer, WindowToScreen(event.button.x, event.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                // Only a drag with the left button held becomes a pointer move; otherwise just the
                // hover position is updated.
                if (_mouseDown) {
                    Input::QueueEvent({PointerEvent::Kind::Move, kMousePointer, WindowToScreen(event.motion.x, event.motion.y)});
                } else {
                    Input::SetMousePosition(WindowToScreen(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                _mouseDown = false;
                Input::QueueEvent({PointerEvent::Kind::Up, kMousePointer, WindowToScreen(event.button.x, event.button.y)});
                break;
            case SDL_KEYDOWN: {
                // Holding a key down counts as one press.
                if (event.key.repeat) break;
                if (const std::optional<Key> key = GameKey(event.key.keysym.sym)) {
                    Input::QueueKeyPress({*key, (event.key.keysym.mod & KMOD_CTRL) != 0});
                }
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger coordinates are fractions of the window with y pointing down, so they
                // scale directly by the screen size: (0.25, 0.1) on an 800x1200 screen gives (200,
                // 1080).
                const Vec2 position{event.tfinger.x * static_cast<float>(Screen::width()),
                                    (1.0f - event.tfinger.y) * static_cast<float>(Screen::height())};
                const PointerEvent::Kind kind = event.type == SDL_FINGERDOWN   ? PointerEvent::Kind::Down
                                                : event.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                             : PointerEvent::Kind::Move;
                // SDL's finger id serves as the pointer id, which keeps simultaneous touches apart
                // from down to up.
                Input::QueueEvent({kind, static_cast<std::int64_t>(event.tfinger.fingerId), position});
                break;
            }
            default: break;
        }
    }
}

}  // namespace Platform
