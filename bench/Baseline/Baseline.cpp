// The floor Decant's start, idle and memory figures are held against: the least an SDL program
// must do to show the game's window. It opens the same 540 x 960 window with an accelerated
// renderer and the same hints as the game's window backend, clears it to the sky's top colour and
// presents.
//
//   decant_baseline            presents once, logs "[Baseline] first present: N ms" and exits
//   decant_baseline RATE       the same, then idles drawing RATE frames a second until killed
//                              (waiting for events between frames, as the game's loop does)
//
// The time is from the process's first static initialiser to the return of the first
// SDL_RenderPresent; scripts/bench-ratios.sh times it from outside too, exec included.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const auto kProcessStarted = std::chrono::steady_clock::now();

void Draw(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0x1b, 0x2a, 0x4a, 0xff);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
    const double rate = argc > 1 ? std::atof(argv[1]) : 0.0;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "[Baseline] SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "[Baseline] SDL_CreateWindow failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "[Baseline] SDL_CreateRenderer failed: %s\n", SDL_GetError());
        return 1;
    }
    Draw(renderer);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStarted).count();
    std::fprintf(stderr, "[Baseline] first present: %.1f ms\n", ms);
    std::fflush(stderr);

    bool running = rate > 0;
    const Uint64 period = rate > 0 ? static_cast<Uint64>(static_cast<double>(SDL_GetPerformanceFrequency()) / rate) : 0;
    Uint64 next = SDL_GetPerformanceCounter() + period;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= next) {
            Draw(renderer);
            next += period;
            if (next < now) next = now + period;  // behind: no catching up
            continue;
        }
        const Uint64 waitMs = (next - now) * 1000 / SDL_GetPerformanceFrequency();
        SDL_WaitEventTimeout(nullptr, static_cast<int>(waitMs > 0 ? waitMs : 1));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
