// The game screen's overlay: the frame of a 16-flask level on the software renderer at 1080 x 1920
// with the whole overlay of play shown (title, the three item buttons with their badges, the skip
// button) against the same frame without the overlay, and the heap allocations per frame that the
// overlay adds once shown (counted by this binary's allocation hook on the null renderer, its
// draw-call record off: updates, layout and tessellation of the overlay, no pixels).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>

#include "BenchWindow.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/GameCanvas.h"
#include "Scripts/Scenes/GameScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Every allocation of the benchmark binary passes here; counting is a relaxed increment. (GCC
// cannot see that the replaced new and delete pair malloc with free.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t p_size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(p_size ? p_size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p_pointer) noexcept { std::free(p_pointer); }
void operator delete(void* p_pointer, std::size_t) noexcept { std::free(p_pointer); }

namespace {

using namespace Platform;

struct OverlayBenchDirectory {
    std::filesystem::path path;
    OverlayBenchDirectory() {
        std::random_device device;
        path = std::filesystem::temp_directory_path() / ("decant-overlay-bench-" + std::to_string(device()));
        DataDirectory::Override(path);
        Log::SetStderrEnabled(false);
    }
    ~OverlayBenchDirectory() {
        Log::SetStderrEnabled(true);
        DataDirectory::Reset();
        std::filesystem::remove_all(path);
    }
};

std::vector<FlaskData> SixteenFlasks() {
    using C = E_FillColor;
    const C colours[] = {C::pink, C::skyBlue, C::yellow, C::darkGreen, C::orange, C::magenta, C::purple, C::red};
    std::vector<FlaskData> flasks;
    for (int i = 0; i < 16; ++i) {
        flasks.emplace_back(std::vector<C>{colours[(i + 3) % 8], colours[(i + 5) % 8], colours[(i / 2) % 8], C::none});
    }
    return flasks;
}

// The level laid out and settled, with the overlay of play shown when asked.
void BuildLevel(HeadlessApp& p_app, LevelsDataScriptable& p_levels, bool p_overlay) {
    if (p_overlay) GameCanvas::Build();
    SceneManager::Register("OverlayBench16", [&p_levels] {
        p_levels.currentLevelData = LevelData(SixteenFlasks());
        p_levels.currentLevelData.mustShowSkipButton = true;
        p_levels.totalFlasksNeededToCompleteGame = 99;
        GameScene::Build(&p_levels);
    });
    SceneManager::LoadSceneImmediately("OverlayBench16");
    p_app.AdvanceSeconds(3.0);  // flasks in, underlay faded, title and buttons shown
}

double FrameMilliseconds(HeadlessApp& p_app, int p_frames) {
    const auto start = std::chrono::steady_clock::now();
    p_app.AdvanceFrames(p_frames);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / p_frames;
}

double SoftwareFrameWithout() {
    OverlayBenchDirectory dir;
    HeadlessApp app(60.0);
    app.SetBackend(std::make_unique<HeadlessPresentation>(1080, 1920));
    LevelsDataScriptable levels;
    BuildLevel(app, levels, false);
    app.AdvanceFrames(10);
    const double ms = FrameMilliseconds(app, 200);
    return ms;
}

void BM_SixteenFlasksWithTheOverlay(benchmark::State& state) {
    const double without = SoftwareFrameWithout();
    OverlayBenchDirectory dir;
    HeadlessApp app(60.0);
    app.SetBackend(std::make_unique<HeadlessPresentation>(1080, 1920));
    LevelsDataScriptable levels;
    BuildLevel(app, levels, true);
    app.AdvanceFrames(10);  // glyphs rasterised
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        app.AdvanceFrames(1);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double with = total / static_cast<double>(state.iterations());
    state.counters["with_overlay_ms"] = with;
    state.counters["without_overlay_ms"] = without;
    state.counters["x_without"] = with / without;
    state.counters["overlay_share"] = (with - without) / with;
}
BENCHMARK(BM_SixteenFlasksWithTheOverlay)->Unit(benchmark::kMillisecond);

// The same pair in a window (see BenchWindow.h), 540 x 960: the overlay's share of the window's
// frame. Each benchmark iteration is a batch of frames of each.
void BM_SixteenFlasksWithTheOverlayInAWindow(benchmark::State& state) {
    constexpr int frames = 120;
    BenchWindow::FrameCost with, without;
    for (auto _ : state) {
        for (const bool overlay : {false, true}) {
            OverlayBenchDirectory dir;
            HeadlessApp app(60.0);
            auto window = BenchWindow::Open(state);
            if (!window) return;
            app.SetBackend(std::move(window));
            LevelsDataScriptable levels;
            BuildLevel(app, levels, overlay);
            (overlay ? with : without) = BenchWindow::TimeFrames(app, frames);
        }
    }
    state.counters["with_overlay_ms"] = with.wallMs;
    state.counters["without_overlay_ms"] = without.wallMs;
    state.counters["with_overlay_cpu_ms"] = with.cpuMs;
    state.counters["without_overlay_cpu_ms"] = without.cpuMs;
    state.counters["overlay_share"] = (with.wallMs - without.wallMs) / with.wallMs;
}
BENCHMARK(BM_SixteenFlasksWithTheOverlayInAWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

// Allocations per frame, settled level, null renderer: with the overlay shown minus without.
double AllocationsPerFrame(bool p_overlay) {
    OverlayBenchDirectory dir;
    HeadlessApp app(60.0);
    auto presentation = std::make_unique<HeadlessPresentation>(1080, 1920, HeadlessRenderer::Null);
    // The null backend keeps a record of every draw call when asked; that record is not the game's.
    static_cast<NullRenderBackend*>(presentation->renderer())->SetRecording(false);
    app.SetBackend(std::move(presentation));
    LevelsDataScriptable levels;
    BuildLevel(app, levels, p_overlay);
    app.AdvanceFrames(30);
    constexpr int frames = 300;
    const long long before = gAllocations.load();
    app.AdvanceFrames(frames);
    const long long after = gAllocations.load();
    return static_cast<double>(after - before) / frames;
}

void BM_OverlayAllocationsPerFrame(benchmark::State& state) {
    double with = 0, without = 0;
    for (auto _ : state) {
        without = AllocationsPerFrame(false);
        with = AllocationsPerFrame(true);
    }
    state.counters["allocs_per_frame_without"] = without;
    state.counters["allocs_per_frame_with"] = with;
    state.counters["overlay_allocs_per_frame"] = with - without;
}
BENCHMARK(BM_OverlayAllocationsPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
