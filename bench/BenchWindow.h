// The window's drawing path for benchmarks: an SDL window (OpenGL) on the display DISPLAY names;
// on the development machine Xvfb with Mesa's llvmpipe, e.g.
//   Xvfb :95 -screen 0 1280x1024x24 -nolisten tcp & DISPLAY=:95 build/decant_bench --benchmark_filter=InAWindow
// Without a display the benchmark is skipped with the reason. Frames are timed in wall time and in
// the process's CPU time: the software rasteriser's threads are the process's too.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Sdl/SdlBackend.h"

namespace BenchWindow {

inline std::unique_ptr<Platform::SdlBackend> Open(benchmark::State& p_state) {
    Platform::WindowSettings settings;
    settings.audio = false;
    settings.resizable = false;
    auto window = Platform::SdlBackend::OpenWindow(settings);
    if (!window) p_state.SkipWithError("no display to open a window on: run with DISPLAY set (Xvfb)");
    return window;
}

struct FrameCost {
    double wallMs = 0;
    double cpuMs = 0;
};

inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs (and draws) the frames; their mean cost.
inline FrameCost TimeFrames(Platform::HeadlessApp& p_app, int p_frames) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    p_app.AdvanceFrames(p_frames);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {1000.0 * wall / p_frames, 1000.0 * cpu / p_frames};
}

}  // namespace BenchWindow
