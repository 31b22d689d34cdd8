// Frame cost of the presentation layer on the software renderer at 1080 x 1920: an empty frame
// (clear and present) against the diagnostic grid of 18 of the game's flasks (four liquid parts
// each, kept level by their fill behaviour, masks, bubbles, labels, background, title), update and
// draw together, as a frame of the game costs. Each benchmark's argument is the renderer's thread
// count; the grid reports its ratio to an empty frame measured in the same run. The software
// surface keeps its last frame (FrameLayer.h), so a steady grid redraws only what moved; the
// variants with a flask moving and with every frame drawn whole keep the costs of change visible.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "App/DiagnosticScene.h"
#include "BenchWindow.h"
#include "Platform/Graphics/FrameLayer.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"

using namespace Platform;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

using Demo::DiagnosticScene;

// Draws every frame whole while it exists.
struct FrameLayerOff {
    bool was = FrameLayer::Enabled();
    FrameLayerOff() { FrameLayer::SetEnabled(false); }
    ~FrameLayerOff() { FrameLayer::SetEnabled(was); }
    FrameLayerOff(const FrameLayerOff&) = delete;
    FrameLayerOff& operator=(const FrameLayerOff&) = delete;
};

HeadlessPresentation* UseSoftwareRenderer(HeadlessApp& app, int threads) {
    auto presentation = std::make_unique<HeadlessPresentation>(kWidth, kHeight, HeadlessRenderer::Software, threads);
    HeadlessPresentation* raw = presentation.get();
    app.SetBackend(std::move(presentation));
    return raw;
}

// Milliseconds per empty frame: a camera and nothing else, cleared and presented. The retained
// frame is off for it: an empty scene retained draws nothing at all, and the ratios want the floor
// of a frame that is drawn (a clear of the surface and the present).
double EmptyFrameMilliseconds(int threads) {
    const FrameLayerOff layerOff;
    HeadlessApp app;
    UseSoftwareRenderer(app, threads);
    DiagnosticScene::BuildEmpty();
    app.AdvanceFrames(20);
    constexpr int frames = 300;
    const auto start = std::chrono::steady_clock::now();
    app.AdvanceFrames(frames);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / frames;
}

void BM_EmptyFrame(benchmark::State& state) {
    const FrameLayerOff layerOff;
    HeadlessApp app;
    UseSoftwareRenderer(app, static_cast<int>(state.range(0)));
    DiagnosticScene::BuildEmpty();
    for (auto _ : state) app.AdvanceFrames(1);
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The grid's frame: steady (only its bubbles and stars move, so the retained frame redraws
// little), with one flask bobbing up and down every frame (its column redrawn), or drawn whole
// every frame (the retained frame off: the cost of a frame where everything changed).
enum class GridFrame { Steady, OneFlaskMoving, Whole };

void RunEighteenFlasks(benchmark::State& state, GridFrame kind) {
    const int threads = static_cast<int>(state.range(0));
    const double empty = EmptyFrameMilliseconds(threads);
    std::optional<FrameLayerOff> layerOff;
    if (kind == GridFrame::Whole) layerOff.emplace();
    HeadlessApp app;
    HeadlessPresentation* presentation = UseSoftwareRenderer(app, threads);
    DiagnosticScene::BuildGrid(18);
    Transform* moving = nullptr;
    if (kind == GridFrame::OneFlaskMoving) {
        for (Renderer2D* renderer : Renderer2D::All()) {
            if (renderer->gameObject().name() == "number") {  // a flask's label: its parent is the flask
                moving = renderer->transform().parent();
                break;
            }
        }
        if (!moving) {
            state.SkipWithError("no flask in the grid");
            return;
        }
    }
    const Vec3 rest = moving ? moving->localPosition() : Vec3{};
    app.AdvanceFrames(20);  // glyphs rasterised, textures uploaded
    double total = 0;
    double redrawn = 0;
    int frame = 0;
    for (auto _ : state) {
        if (moving) moving->SetLocalPosition(rest + Vec3(0, 0.05f * std::sin(static_cast<float>(++frame) * 0.2f), 0));
        const auto start = std::chrono::steady_clock::now();
        app.AdvanceFrames(1);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const FrameLayer* layer = FrameLayer::For(*presentation->renderer());
        redrawn += layer ? static_cast<double>(layer->lastFrame().pixels) / (kWidth * kHeight) : 1.0;
    }
    const double frameMs = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs;
    state.counters["empty_ms"] = empty;
    state.counters["x_empty"] = frameMs / empty;
    state.counters["triangles"] = presentation->renderer()->LastFrameStats().triangles;
    state.counters["draw_calls"] = presentation->renderer()->LastFrameStats().drawCalls;
    state.counters["redrawn_share"] = redrawn / static_cast<double>(state.iterations());
    if (const FrameLayer* layer = FrameLayer::For(*presentation->renderer())) {
        state.counters["layer_kB"] = static_cast<double>(layer->memoryBytes()) / 1024.0;
    }
}

void BM_EighteenFlasks(benchmark::State& state) { RunEighteenFlasks(state, GridFrame::Steady); }
BENCHMARK(BM_EighteenFlasks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EighteenFlasksOneMoving(benchmark::State& state) { RunEighteenFlasks(state, GridFrame::OneFlaskMoving); }
BENCHMARK(BM_EighteenFlasksOneMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EighteenFlasksDrawnWhole(benchmark::State& state) { RunEighteenFlasks(state, GridFrame::Whole); }
BENCHMARK(BM_EighteenFlasksDrawnWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same grid on the null backend: what the frame costs before any pixel is drawn (updates,
// sorting, masks, tessellation).
void BM_EighteenFlasksWithoutPixels(benchmark::State& state) {
    HeadlessApp app;
    auto presentation = std::make_unique<HeadlessPresentation>(kWidth, kHeight, HeadlessRenderer::Null);
    static_cast<NullRenderBackend*>(presentation->renderer())->SetRecording(false);
    app.SetBackend(std::move(presentation));
    DiagnosticScene::BuildGrid(18);
    app.AdvanceFrames(20);
    for (auto _ : state) app.AdvanceFrames(1);
}
BENCHMARK(BM_EighteenFlasksWithoutPixels)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// For comparison: SDL's own software renderer (the window's drawing path) on the same frames.
void BM_SdlSoftware(benchmark::State& state) {
    HeadlessApp app;
    app.SetBackend(std::make_unique<HeadlessPresentation>(kWidth, kHeight, HeadlessRenderer::Device));
    if (state.range(0) == 0) {
        DiagnosticScene::BuildEmpty();
    } else {
        DiagnosticScene::BuildGrid(static_cast<int>(state.range(0)));
    }
    app.AdvanceFrames(5);
    for (auto _ : state) app.AdvanceFrames(1);
}
BENCHMARK(BM_SdlSoftware)->Arg(0)->Arg(18)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The 18-flask grid against the empty frame in a window (see BenchWindow.h): 540 x 960, the
// window's own size. Each benchmark iteration is a batch of frames.
void BM_EighteenFlasksInAWindow(benchmark::State& state) {
    constexpr int frames = 120;
    BenchWindow::FrameCost empty, grid;
    for (auto _ : state) {
        for (const bool eighteen : {false, true}) {
            HeadlessApp app;
            auto window = BenchWindow::Open(state);
            if (!window) return;
            app.SetBackend(std::move(window));
            if (eighteen) {
                DiagnosticScene::BuildGrid(18);
            } else {
                DiagnosticScene::BuildEmpty();
            }
            app.AdvanceFrames(20);  // glyphs rasterised, textures uploaded
            (eighteen ? grid : empty) = BenchWindow::TimeFrames(app, frames);
        }
    }
    state.counters["frame_ms"] = grid.wallMs;
    state.counters["frame_cpu_ms"] = grid.cpuMs;
    state.counters["empty_ms"] = empty.wallMs;
    state.counters["empty_cpu_ms"] = empty.cpuMs;
    state.counters["x_empty"] = grid.wallMs / empty.wallMs;
}
BENCHMARK(BM_EighteenFlasksInAWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
