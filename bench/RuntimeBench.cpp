// Runtime costs: resuming many waiting routines, and stepping many running tweens, for one frame.
#include <benchmark/benchmark.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

namespace {

// Never returns: each resume adds one to the caller's counter and suspends again, so the int
// behind the pointer must outlive the routine.
Routine EveryFrame(int* counter) {
    while (true) {
        ++*counter;
        co_await NextFrame();
    }
}

struct Target : Component {
    float value = 0;
};

void BM_ResumeWaitingRoutines(benchmark::State& state) {
    HeadlessApp app(60);
    const int count = static_cast<int>(state.range(0));
    int counter = 0;
    for (int i = 0; i < count; ++i) Routines::Start(EveryFrame(&counter));
    for (auto _ : state) {
        Time::BeginFrame(1.0 / 60);  // only the routine pass, so the figure is per resume
        Routines::ResumeDue();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * count);
    // The rate is count times iterations over elapsed time, and kInvert flips it to seconds per
    // resume: 10000 routines resumed in 500 us give 50 ns.
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepRunningTweens(benchmark::State& state) {
    HeadlessApp app(60);
    const int count = static_cast<int>(state.range(0));
    Target* target = GameObject::Create("target")->AddComponent<Target>();
    for (int i = 0; i < count; ++i) {
        // A one-second tween spans about 60 steps of 1/60 s, so without endless looping the later
        // iterations would time an empty list. Every tween writes the same field, which keeps the
        // setter's cost small.
        Tween::Float(*target, 0, 1, 1.0f, [target](float v) { target->value = v; })
            .SetEase(Ease::OutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    Time::BeginFrame(1.0 / 60);
    for (auto _ : state) {
        Time::BeginFrame(1.0 / 60);
        // Stepping the tweens directly, instead of advancing the app by a frame, keeps other
        // per-frame work out of the timing.
        Tweens::Step(1.0f / 60, 1.0f / 60);
    }
    benchmark::DoNotOptimize(target->value);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
// The argument arrives as state.range(0), the number of tweens started.
BENCHMARK(BM_StepRunningTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
