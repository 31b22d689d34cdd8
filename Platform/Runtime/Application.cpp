#include "Platform/Runtime/Application.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Runtime/World.h"

namespace Platform {
namespace {
Application* g_current = nullptr;
int g_targetFrameRate = 60;
bool g_screenSleepAllowed = true;
bool g_paused = false;
RuntimePlatform g_platform =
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
// More fixed steps than this in one frame are dropped, so a long stall cannot spiral.
constexpr int kMaxFixedStepsPerFrame = 8;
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
    return "LinuxPlayer";
}

Application::Application() {
    DECANT_ASSERT(!g_current, "only one Application at a time: destroy the previous one first");
    g_current = this;
    _backend = std::make_unique<FrameBackend>();
}

Application::~Application() {
    if (g_current == this) g_current = nullptr;
}

Application& Application::Get() {
    DECANT_ASSERT(g_current, "no Application exists: create one (HeadlessApp in tests)");
    return *g_current;
}

bool Application::Exists() { return g_current != nullptr; }

void Application::SetBackend(std::unique_ptr<FrameBackend> backend) {
    _backend = backend ? std::move(backend) : std::make_unique<FrameBackend>();
    _backend->SetScreenSleepAllowed(g_screenSleepAllowed);
}

void Application::RunFrame(double deltaSeconds) {
    deltaSeconds = std::clamp(deltaSeconds, 0.0, kMaxFrameDelta);
    Time::BeginFrame(deltaSeconds);
    World& world = World::Get();

    _fixedAccumulator += deltaSeconds * Time::timeScale();
    const double step = Time::fixedDeltaTime();
    int steps = 0;
    while (_fixedAccumulator + 1e-9 >= step) {
        _fixedAccumulator -= step;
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
    _backend->Draw();
    world.ProcessDestroyed();
    SceneManager::ProcessPendingLoad();
}

int Application::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto nextFrame = last;
    while (!_quitRequested) {
        const auto now = Clock::now();
        const double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        RunFrame(delta);
        const int fps = std::max(1, g_targetFrameRate);
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        nextFrame += period;
        const auto after = Clock::now();
        if (nextFrame < after - period) nextFrame = after;  // fell behind: do not rush to catch up
        std::this_thread::sleep_until(nextFrame);
    }
    OnQuit.Raise();
    return _exitCode;
}

void Application::RequestQuit(int exitCode) {
    _quitRequested = true;
    _exitCode = exitCode;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    g_targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 60;
    if (g_current) g_current->_backend->OnTargetFrameRateChanged(g_targetFrameRate);
}
int Application::TargetFrameRate() { return g_targetFrameRate; }

void Application::SetScreenSleepAllowed(bool allowed) {
    g_screenSleepAllowed = allowed;
    if (g_current) g_current->_backend->SetScreenSleepAllowed(allowed);
}
bool Application::ScreenSleepAllowed() { return g_screenSleepAllowed; }

RuntimePlatform Application::Platform() { return g_platform; }
void Application::OverridePlatform(RuntimePlatform platform) { g_platform = platform; }

void Application::NotifyPause(bool paused) {
    if (g_paused == paused) return;
    g_paused = paused;
    OnApplicationPause.Raise(paused);
}
bool Application::IsPaused() { return g_paused; }

}  // namespace Platform
