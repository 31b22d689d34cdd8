// The frame loop and the application-wide switches.
//
// One frame: fixed steps as many as the elapsed time needs -> input of the frame (the backend's
// event pump) -> component updates -> routines whose wait ended -> tweens -> late updates ->
// end-of-frame waits -> drawing -> deferred destruction and scene loads.
//
// The backend is what the device provides (Backend.h): a window with its event pump, renderer and
// clock, or nothing at all for headless runs. Run() paces real frames (RunPacedFrame): a frame is drawn only when
// something in it asked to be seen (FrameDemand.h), at the target frame rate while things move, at
// the ambient rate while only ambient effects do; between frames the loop waits in the backend,
// which returns at once on input; the loop's time is the backend's clock. RunFrame() advances one frame by a given delta and always draws
// it (the headless virtual clock uses it, so headless runs stay frame by frame).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Backend.h"
#include "Platform/Runtime/FramePacer.h"

namespace Platform {

enum class RuntimePlatform { LinuxDesktop, WindowsDesktop, MacDesktop, Android, IPhone, WebGL };
std::string_view EnumName(RuntimePlatform platform);

class RuntimeContext;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running application; asserts when none exists.
    static Application& Get();
    static bool Exists();

    // The device this application runs on (Backend.h lists what it provides); null goes back to
    // a NullBackend. The previous backend is destroyed after its waker is removed.
    void SetBackend(std::unique_ptr<Backend> backend);
    Backend& backend() const { return *_backend; }

    // One frame by the delta, drawn whatever it asked for.
    void RunFrame(double deltaSeconds);
    // One frame of the real-time loop, begun at `now` (seconds on the loop's clock, rising): it
    // runs on the time since the previous paced frame and is drawn when it asked to be. Returns
    // when the next frame is due.
    double RunPacedFrame(double now);
    // Real-time loop until a quit request; returns the exit code.
    int Run();
    FramePacer& pacer() { return _pacer; }
    // The paced loop logs, every `seconds` (0: never), how many frames ran and were drawn and what
    // drawing cost in wall time: "[Frames] ...". Run() turns it on from the environment variable
    // DECANT_FRAME_STATS (seconds).
    void SetFrameStatistics(double seconds) { _statistics.every = seconds; }
    // Runs `work` once, right after the first frame that was drawn (at once when one has been):
    // start-up work the first picture need not wait for, in the order it was asked for.
    void AfterFirstPresent(std::function<void()> work);
    bool presented() const { return _presented; }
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
    // The frame's passes; draws when `pacedAt` is null or the pacer lets the frame at that time
    // be drawn. Returns what the frame asked for.
    FrameNeed StepFrame(double deltaSeconds, const double* pacedAt);

    struct FrameStatistics {
        double every = 0;
        double since = -1;
        int frames = 0;
        int drawn = 0;
        double drawSeconds = 0;
        double longestDraw = 0;
    };
    void DrawPaced(double now);
    void RunAfterFirstPresent();
    void ReportStatistics(double now);

    // The engine's state for this application's lifetime (RuntimeContext.h); first, so it is
    // made before and freed after everything below.
    std::unique_ptr<RuntimeContext> _context;
    std::unique_ptr<Backend> _backend;
    FramePacer _pacer;
    FrameStatistics _statistics;
    bool _presentedOnce = false;  // the statistics' first line
    bool _presented = false;
    std::vector<std::function<void()>> _afterFirstPresent;
    double _lastPacedFrame = 0;
    bool _pacedBefore = false;
    double _fixedAccumulator = 0;
    bool _quitRequested = false;
    int _exitCode = 0;
};

}  // namespace Platform
