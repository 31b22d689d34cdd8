// What a platform backend provides: the one list a new device fills in, each entry with its
// contract. A backend is one class deriving from Backend, filled in one place (Platform/Sdl's
// SdlBackend is the first; the headless presentation of Platform/Host and the application's
// default, NullBackend, fill it too, and the tests' doubles do).
//
// Two backends serve a process:
// - the application's (Application::SetBackend): the window the frame loop polls, draws and
//   waits in, and, through it, every service below;
// - the device backend (SetDevice), installed once at start-up: what a run without a window of
//   the device's own (headless runs, tests, the time before the window opens) borrows fonts,
//   offscreen drawing, error dialogs and the data directory's default from.
// Current() is the one the rest of the platform asks: the application's while one exists, the
// device's otherwise.
//
// Nothing here assumes a thread or a blocking loop: a host that drives frames itself (a browser's
// animation callback) calls Application::RunPacedFrame and may return at once from
// WaitForEvents. Every entry is called on the main thread, except the waker (see Waker()).
// Types of the folders above are only named here; their headers define them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace Platform {

class FontFace;
class RenderBackend;

class Backend {
public:
    virtual ~Backend() = default;

    // --- Window and events ---------------------------------------------------------------------
    // The frame's input: turns the device's events into touches, key presses, pause and focus
    // notifications (Application::NotifyPause, OnApplicationFocus) and quit requests
    // (Application::RequestQuit), and asks for a frame (FrameDemand::Request) for each event.
    virtual void PollEvents() = 0;
    // Draws the world and the canvases and presents them (FrameRenderer does the drawing).
    virtual void Draw() = 0;
    // False while nothing drawn could be seen (a hidden or minimised window): the paced loop then
    // draws nothing and runs at its idle rate.
    virtual bool CanBeSeen() const = 0;
    // False keeps the screen awake (the screen saver held off) while the game runs.
    virtual void SetScreenSleepAllowed(bool allowed) = 0;
    // The game changed its target frame rate (a device with a fixed display rate may ignore it).
    virtual void OnTargetFrameRateChanged(int framesPerSecond) = 0;

    // --- Renderer ------------------------------------------------------------------------------
    // What Draw() draws on; null while there is none (no window, or it is gone).
    virtual RenderBackend* renderer() = 0;

    // --- Audio device --------------------------------------------------------------------------
    // True while a device of its own pulls the shared mixer (AudioMixer::Shared()) in real time;
    // false when none plays it, and the frame's input moves the mixer on by game time instead.
    virtual bool AudioDevicePlays() const = 0;

    // --- Fonts ---------------------------------------------------------------------------------
    // Opens one font file as a face; null (and a warning) when it is not a font or cannot be read.
    virtual std::shared_ptr<FontFace> OpenFontFace(const std::string& path) = 0;

    // --- Offscreen renderer --------------------------------------------------------------------
    // The device's own drawing path onto a surface of its own of width x height, no window
    // needed (tests and benchmarks of that path); null when the device cannot make one. The
    // caller is its only owner: a shared_ptr only because this folder cannot see RenderBackend's
    // definition, which a unique_ptr's deleter needs wherever a backend here returns one.
    virtual std::shared_ptr<RenderBackend> CreateOffscreenRenderer(int width, int height) = 0;

    // --- Error dialog --------------------------------------------------------------------------
    // Shows a message the user must acknowledge in the platform's own box and returns once it is
    // dismissed; false when nothing could be shown (no display, or a run that shows none). The
    // caller has already logged it (ErrorDialog::Show).
    virtual bool ShowErrorDialog(const std::string& title, const std::string& message) = 0;

    // --- Data directory ------------------------------------------------------------------------
    // The platform's per-user folder for the game's files; empty for none (DataDirectory then
    // falls back to the XDG data home). Asked once, when the data directory is first resolved.
    virtual std::filesystem::path DefaultDataDirectory() = 0;

    // --- Clock and sleep -----------------------------------------------------------------------
    // Seconds on the loop's clock: monotonic, rising, from any origin. The paced loop
    // (Application::Run) times its frames with it; gameplay never reads it (Time.h is its clock).
    virtual double Now() = 0;
    // Between paced frames: returns after `seconds` on Now()'s clock, or earlier when the device
    // has an event. A backend that cannot block returns at once.
    virtual void WaitForEvents(double seconds) = 0;
    // A function that ends WaitForEvents early, callable from any thread at any time for the
    // rest of the program (it must not depend on this object being alive); null when nothing can
    // wait (FrameDemand::Wake then only asks for a frame). The application installs it while the
    // backend is its own.
    using WakeFunction = void (*)();
    virtual WakeFunction Waker() const = 0;

    // --- Which backend serves ------------------------------------------------------------------
    // The application's backend while an Application exists, else the device backend.
    static Backend& Current();
    // The device backend; a NullBackend (no fonts, no offscreen renderer, no dialogs) until one
    // is installed.
    static Backend& Device();
    // Installs the device backend for the process (null: none); returns the previous one.
    static std::unique_ptr<Backend> SetDevice(std::unique_ptr<Backend> device);
    static bool HasDevice();
};

}  // namespace Platform
