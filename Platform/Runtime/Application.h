// The frame loop and the application-wide switches.
//
// One frame: fixed steps as many as the elapsed time needs -> input of the frame (the backend's
// event pump) -> component updates -> routines whose wait ended -> tweens -> late updates ->
// end-of-frame waits -> drawing -> deferred destruction and scene loads.
//
// The backend is what the device provides: a window with its event pump and renderer, or nothing
// at all for headless runs. Run() paces real frames at the target frame rate; RunFrame() advances
// one frame by a given delta (the headless virtual clock uses it).
#pragma once

#include <memory>
#include <string>

#include "Platform/Core/Event.h"

namespace Platform {

enum class RuntimePlatform { LinuxDesktop, WindowsDesktop, MacDesktop, Android, IPhone, WebGL };
std::string_view EnumName(RuntimePlatform platform);

class FrameBackend {
public:
    virtual ~FrameBackend() = default;
    // Input of the frame: turns device events into touches, pause notifications and quit requests.
    virtual void PollEvents() {}
    // Draws the world and the canvases, then presents.
    virtual void Draw() {}
    virtual void SetScreenSleepAllowed(bool /*allowed*/) {}
    virtual void OnTargetFrameRateChanged(int /*framesPerSecond*/) {}
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running application; asserts when none exists.
    static Application& Get();
    static bool Exists();

    void SetBackend(std::unique_ptr<FrameBackend> backend);
    FrameBackend* backend() const { return _backend.get(); }

    void RunFrame(double deltaSeconds);
    // Real-time loop until a quit request; returns the exit code.
    int Run();
    void RequestQuit(int exitCode = 0);
    bool quitRequested() const { return _quitRequested; }

    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();
    // False keeps the screen awake while the game runs.
    static void SetScreenSleepAllowed(bool allowed);
    static bool ScreenSleepAllowed();
    static RuntimePlatform Platform();
    static void OverridePlatform(RuntimePlatform platform);  // tests of per-device rules

    // The device paused (true) or resumed (false) the app; raised by the backend.
    static void NotifyPause(bool paused);
    static bool IsPaused();
    static inline Event<bool> OnApplicationPause;
    static inline Event<bool> OnApplicationFocus;
    static inline Event<> OnQuit;

private:
    std::unique_ptr<FrameBackend> _backend;
    double _fixedAccumulator = 0;
    bool _quitRequested = false;
    int _exitCode = 0;
};

}  // namespace Platform
