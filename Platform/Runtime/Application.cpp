/*
 * Drives the program's frames: it steps the world, routines and tweens in a set order, draws
 * through the current backend, then does the deferred work. RunFrame() and RunPacedFrame() share
 * StepFrame(); the first passes no time and is drawn in any case, the second passes its time and
 * lets the pacer decide. Run() repeats paced frames and sleeps in the backend until the next one
 * is due. Static setters store their value in the runtime context's switches and pass it on to the
 * live application, if there is one.
 */
#include "Platform/Runtime/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/NullBackend.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Runtime/World.h"

namespace Platform {
namespace {
// Non-owning: the constructor sets it and the destructor clears it.
Application* g_current = nullptr;
constexpr RuntimePlatform kThisPlatform =
#if defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__EMSCRIPTEN__)
    RuntimePlatform::WebGL;
#elif defined(_WIN32)
    RuntimePlatform::WindowsDesktop;
#elif defined(__APPLE__)
    RuntimePlatform::MacDesktop;
#else
    RuntimePlatform::LinuxDesktop;
#endif
// The application-wide switches, kept in the runtime context.
struct ApplicationSwitches {
    int targetFrameRate = 60;
    bool screenSleepAllowed = true;
    bool paused = false;
    RuntimePlatform platform = kThisPlatform;
};
ApplicationSwitches& Switches() { return RuntimeContext::Current().Get<ApplicationSwitches>(); }
// More fixed steps than this in one frame are dropped, so a long stall cannot spiral.
constexpr int kMaxFixedStepsPerFrame = 8;
// In seconds: after a 2 s stall the game moves on by a third of a second and the rest is lost.
constexpr double kMaxFrameDelta = 1.0 / 3.0;
}  // namespace

std::string_view EnumName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxDesktop: return "LinuxPlayer";
        case RuntimePlatform::WindowsDesktop: return "WindowsPlayer";
        case RuntimePlatform::MacDesktop: return "OSXPlayer";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhone: return "IPhonePlayer";
        case RuntimePlatform::WebGL: return "WebGLPlayer";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "LinuxPlayer";
}

// The context is made in the initializer list because the body already reads Switches() from it.
Application::Application() : _context(std::make_unique<RuntimeContext>()) {
    DECANT_ASSERT(!g_current, "only one Application at a time: destroy the previous one first");
    g_current = this;
    _backend = std::make_unique<NullBackend>();
    _pacer.SetFullRate(Switches().targetFrameRate);
    FrameDemand::Reset();
}

// The order matters: the waker goes first, so no other thread wakes a dying backend, and g_current
// is cleared last, so objects being destroyed can still call Get().
Application::~Application() {
    FrameDemand::SetWaker(nullptr);
    // The world's objects end while the backend they may draw through still exists.
    _context->DestroyObjects();
    _backend.reset();
    if (g_current == this) g_current = nullptr;
}

Application& Application::Get() {
    DECANT_ASSERT(g_current, "no Application exists: create one (HeadlessApp in tests)");
    return *g_current;
}

bool Application::Exists() { return g_current != nullptr; }

void Application::SetBackend(std::unique_ptr<Backend> backend) {
    // No thread may wake a backend on its way out; the new one's waker goes in once it is ours.
    FrameDemand::SetWaker(nullptr);
    // _backend is never null: a null argument becomes a NullBackend. The old backend is destroyed
    // only once the new one is in place.
    std::unique_ptr<Backend> previous = std::exchange(_backend, backend ? std::move(backend) : std::make_unique<NullBackend>());
    previous.reset();
    _backend->SetScreenSleepAllowed(Switches().screenSleepAllowed);
    FrameDemand::SetWaker(_backend->Waker());
}

void Application::RunFrame(double deltaSeconds) { StepFrame(deltaSeconds, nullptr); }

double Application::RunPacedFrame(double now) {
    // The first paced frame has no predecessor and gets 0; a clock that steps back also gives 0,
    // not a negative delta.
    const double delta = _pacedBefore ? std::max(0.0, now - _lastPacedFrame) : 0.0;
    _pacedBefore = true;
    _lastPacedFrame = now;
    FrameNeed need = StepFrame(delta, &now);
    ReportStatistics(now);
    // What was asked after the drawing (destruction, a scene load) is drawn in the next frame.
    need = std::max(need, FrameDemand::Pending());
    return _pacer.NextFrameAt(now, need, _backend->CanBeSeen(), Routines::SecondsUntilNextDue());
}

FrameNeed Application::StepFrame(double deltaSeconds, const double* pacedAt) {
    deltaSeconds = std::clamp(deltaSeconds, 0.0, kMaxFrameDelta);
    Time::BeginFrame(deltaSeconds);
    World& world = World::Get();

    // Time left over from earlier frames counts here, so fixed steps keep their average rate at
    // any frame rate. A time scale of 0 adds nothing.
    _fixedAccumulator += deltaSeconds * Time::timeScale();
    const double step = Time::fixedDeltaTime();
    int steps = 0;
    // The tolerance keeps rounding error from delaying a step that is due; the remainder may then
    // be a hair below zero.
    while (_fixedAccumulator + 1e-9 >= step) {
        _fixedAccumulator -= step;
        // With a step of 0.02 and 0.3 s to cover, 15 steps are due: eight run, and the ninth pass
        // throws the backlog away.
        if (steps++ >= kMaxFixedStepsPerFrame) {
            _fixedAccumulator = 0;
            break;
        }
        Time::BeginFixedStep();
        world.FixedUpdate();
        Time::EndFixedStep();
    }

    _backend->PollEvents();
    world.Update();
    Routines::ResumeDue();
    Tweens::Step(Time::deltaTime(), Time::unscaledDeltaTime());
    world.LateUpdate();
    Time::SetEndOfFrame(true);
    Routines::ResumeEndOfFrame();
    Time::SetEndOfFrame(false);
    // Taken after the last update pass, so whatever the updates asked for counts towards this
    // frame's drawing.
    const FrameNeed need = FrameDemand::Take();
    bool drawn = false;
    if (!pacedAt) {
        _backend->Draw();
        drawn = true;
    } else if (_pacer.ShouldDraw(*pacedAt, need, _backend->CanBeSeen())) {
        DrawPaced(*pacedAt);
        drawn = true;
    }
    if (drawn && !_presented) RunAfterFirstPresent();
    // Destruction and scene loads wait until here so that no pass above, nor the drawing, loses
    // objects midway.
    world.ProcessDestroyed();
    SceneManager::ProcessPendingLoad();
    return need;
}

void Application::DrawPaced(double now) {
    // The clock is read only while statistics are on; drawing and telling the pacer happen either
    // way.
    const double start = _statistics.every > 0 ? _backend->Now() : 0.0;
    _backend->Draw();
    _pacer.Drawn(now);
    if (_statistics.every <= 0) return;
    if (!_presentedOnce) {
        // Timed from outside by scripts/bench-ratios.sh: the window's start to its first picture.
        _presentedOnce = true;
        Log::Info("[Frames] first frame presented");
    }
    const double seconds = _backend->Now() - start;
    ++_statistics.drawn;
    _statistics.drawSeconds += seconds;
    _statistics.longestDraw = std::max(_statistics.longestDraw, seconds);
}

void Application::ReportStatistics(double now) {
    FrameStatistics& s = _statistics;
    if (s.every <= 0) return;
    // A negative start means no window is open yet; the first call opens it with a span of 0.
    if (s.since < 0) s.since = now;
    ++s.frames;
    const double span = now - s.since;
    // The window closes on the first frame at or past the interval, so rates divide by the real
    // span, say 5.01 s for an interval of 5.
    if (span < s.every) return;
    char line[200];
    std::snprintf(line, sizeof line,
                  "[Frames] %.1f s: %d frames run, %d drawn (%.1f a second); drawing %.2f ms a frame on average, "
                  "%.2f ms at most",
                  span, s.frames, s.drawn, s.drawn / span, s.drawn ? 1000.0 * s.drawSeconds / s.drawn : 0.0,
                  1000.0 * s.longestDraw);
    Log::Info(line);
    // Keeps the interval, zeroes the counts and starts the next window now.
    s = FrameStatistics{s.every, now};
}

int Application::Run() {
    // Text that is not a number reads as 0, which leaves the statistics off.
    if (const char* every = std::getenv("DECANT_FRAME_STATS")) SetFrameStatistics(std::atof(every));
    // The backend's clock, from the loop's start (the first frame's delta is 0 whatever it reads).
    const double start = _backend->Now();
    const auto seconds = [this, start] { return _backend->Now() - start; };
    while (!_quitRequested) {
        const double next = RunPacedFrame(seconds());
        // Leaves before the wait, so a quit asked for during the frame is not held up.
        if (_quitRequested) break;
        // Behind (a slow frame): the next one runs at once, without rushing to catch up.
        const double wait = next - seconds();
        // A frame due at 2.016 that ends at 2.020 gives -0.004, so there is no wait.
        if (wait > 0) _backend->WaitForEvents(wait);
    }
    OnQuit.Raise();
    return _exitCode;
}

void Application::AfterFirstPresent(std::function<void()> work) {
    // Calling an empty function would throw, so it is dropped here.
    if (!work) return;
    if (_presented) {
        work();
        return;
    }
    _afterFirstPresent.push_back(std::move(work));
}

void Application::RunAfterFirstPresent() {
    _presented = true;
    // Work asked for while this runs runs at once (_presented is set).
    std::vector<std::function<void()>> work = std::exchange(_afterFirstPresent, {});
    // Work that a step adds runs inside that step, ahead of the steps still in this list.
    for (std::function<void()>& step : work) step();
}

// Only sets the flag: the current frame still finishes, and the last call's exit code wins.
void Application::RequestQuit(int exitCode) {
    _quitRequested = true;
    _exitCode = exitCode;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    // Zero or a negative rate falls back to 60.
    Switches().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 60;
    if (g_current) {
        g_current->_pacer.SetFullRate(Switches().targetFrameRate);
        g_current->_backend->OnTargetFrameRateChanged(Switches().targetFrameRate);
    }
}
int Application::TargetFrameRate() { return Switches().targetFrameRate; }

void Application::SetScreenSleepAllowed(bool allowed) {
    Switches().screenSleepAllowed = allowed;
    if (g_current) g_current->_backend->SetScreenSleepAllowed(allowed);
}
bool Application::ScreenSleepAllowed() { return Switches().screenSleepAllowed; }

RuntimePlatform Application::Platform() { return Switches().platform; }
void Application::OverridePlatform(RuntimePlatform platform) { Switches().platform = platform; }

// Raises the event only on a change. The flag is set first, so handlers see the new state in
// IsPaused() and a repeated notice from inside one ends at once.
void Application::NotifyPause(bool paused) {
    if (Switches().paused == paused) return;
    Switches().paused = paused;
    OnApplicationPause.Raise(paused);
}
bool Application::IsPaused() { return Switches().paused; }

}  // namespace Platform
