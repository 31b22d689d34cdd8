/*
 * Hooks one global loop state to the browser's animation callback, which turns the time since the
 * start into seconds, skips the frame if it is neither due nor wanted by input, and otherwise
 * stores the next due time that RunPacedFrame returns.
 */
#include "Platform/Web/BrowserFrameLoop.h"

#include <SDL.h>
#include <emscripten.h>

#include "Platform/Runtime/Application.h"

namespace Platform::Web {
namespace {

struct BrowserLoopState {
    Application* application = nullptr;
    double start = 0;
    double nextDue = 0;
    FrameCounts counts;
};
BrowserLoopState g_browserLoop;

bool BrowserEventWaiting() {
    SDL_PumpEvents();
    // With no buffer, the peek only counts events and leaves them queued for the frame.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void BrowserAnimationFrame() {
    const double now = (emscripten_get_now() - g_browserLoop.start) / 1000.0;
    // The millisecond of slack lets a callback at 0.0495 s run a frame due at 0.050 s instead of
    // losing a whole animation frame.
    if (now + 0.001 < g_browserLoop.nextDue && !BrowserEventWaiting()) return;
    const double begun = emscripten_get_now();
    g_browserLoop.nextDue = g_browserLoop.application->RunPacedFrame(now);
    g_browserLoop.counts.lastFrameMilliseconds = emscripten_get_now() - begun;
    ++g_browserLoop.counts.ran;
}

}  // namespace

void RunOnAnimationFrames(Application& application) {
    g_browserLoop.application = &application;
    g_browserLoop.start = emscripten_get_now();
    // 0 frames per second: the browser's animation frames set the rate.
    emscripten_set_main_loop(&BrowserAnimationFrame, 0, 0);
}

const FrameCounts& Counts() { return g_browserLoop.counts; }

}  // namespace Platform::Web
