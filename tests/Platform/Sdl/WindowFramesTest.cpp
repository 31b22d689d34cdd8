// The window's drawing over the real game at level 3 (past the intro tutorial), under SDL's dummy
// video driver: the game boots headless, then plays on in an SDL window whose frames the paced
// loop runs on a virtual clock (each frame at the time the loop asked for, or earlier when an
// event came). The frames the window presented are counted.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <thread>

#include "Platform/Graphics/Screen.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Sdl/SdlBackend.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Support/OverlayGame.h"

using namespace Platform;

namespace {

class WindowFrames : public ::testing::Test {
protected:
    void SetUp() override {
        _screen = {Screen::width(), Screen::height(), Screen::dpi()};
        TestSupport::OverlayGame::SeedProgress(3, 2, 2);
        game.Boot();
        game.app.AdvanceSeconds(3.0);  // the level's entry has played out
        WindowSettings settings;
        settings.audio = false;
        auto backend = SdlBackend::OpenWindow(settings);
        ASSERT_TRUE(backend);
        window = backend.get();
        game.app.SetBackend(std::move(backend));
        RunFor(1.5);  // the level refits to the window and settles
    }

    void TearDown() override {
        game.app.SetBackend(nullptr);  // closes the window
        window = nullptr;
        Screen::SetSize(_screen.width, _screen.height);
        Screen::SetDpi(_screen.dpi);
        Screen::SetSafeArea(std::nullopt);
        Application::NotifyPause(false);
    }

    // Runs paced frames until the clock has passed `seconds` more; returns how many ran.
    int RunFor(double seconds) {
        const double end = now + seconds;
        int frames = 0;
        while (now < end) {
            ran = now;
            now = game.app.RunPacedFrame(now);
            ++frames;
        }
        return frames;
    }
    long long Presented() const { return window->presentedFrames(); }

    void PushWindowEvent(SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        event.window.windowID = SDL_GetWindowID(window->window());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void PushMouseButton(Uint32 type, Vec2 screenPoint) {
        // Screen points have their origin at the bottom left; the window's at the top left.
        int width = 0, height = 0;
        SDL_GetWindowSize(window->window(), &width, &height);
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<int>(screenPoint.x * static_cast<float>(width) / static_cast<float>(Screen::width()));
        event.button.y = static_cast<int>((static_cast<float>(Screen::height()) - screenPoint.y) *
                                          static_cast<float>(height) / static_cast<float>(Screen::height()));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    TestSupport::OverlayGame game;
    SdlBackend* window = nullptr;
    double now = 0;  // when the loop asked for its next frame
    double ran = 0;  // when the last frame ran

private:
    struct SavedScreen {
        int width = 0, height = 0;
        float dpi = 0;
    } _screen;
};

}  // namespace

TEST_F(WindowFrames, AnIdleLevelDrawsOnlyAtTheAmbientRate) {
    const long long before = Presented();
    const int frames = RunFor(5.0);
    const long long drawn = Presented() - before;
    const double ambient = game.app.pacer().rates().ambient;
    // The sky's sparks and the bubbles move on, slowly; nothing else does.
    EXPECT_NEAR(static_cast<double>(drawn), 5.0 * ambient, 2.0);
    EXPECT_LE(frames, drawn + 5);  // and the loop sleeps in between
}

TEST_F(WindowFrames, AHiddenOrMinimisedWindowDrawsNothingAndShowsAtOnceWhenBack) {
    SDL_HideWindow(window->window());
    long long before = Presented();
    const int framesHidden = RunFor(2.0);
    EXPECT_EQ(Presented(), before);
    EXPECT_GE(framesHidden, 2.0 * game.app.pacer().rates().idle - 2);  // the game's logic ran on
    SDL_ShowWindow(window->window());
    now = game.app.RunPacedFrame(now);
    EXPECT_EQ(Presented(), before + 1);

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    before = Presented();
    RunFor(2.0);
    EXPECT_EQ(Presented(), before);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    now = game.app.RunPacedFrame(now);
    EXPECT_EQ(Presented(), before + 1);
}

TEST_F(WindowFrames, APressWakesTheLoopAndTheFrameThatHandlesItIsDrawn) {
    LevelController& level = *LevelController::Instance;
    ASSERT_FALSE(level.currentSelectedFlask.get());
    std::optional<Vec2> flask;
    for (int i = 0; i < static_cast<int>(level.levelFlasks.size()) && !flask; ++i) {
        const Flask* candidate = level.levelFlasks[i].get();
        if (candidate && candidate->flaskData && candidate->flaskData->ColorOnTop() != E_FillColor::none) {
            flask = level.ScreenPointOfFlask(i);
        }
    }
    ASSERT_TRUE(flask.has_value());

    // The loop waits for its next ambient frame; the press comes before it and wakes it.
    const double pressedAt = (ran + now) / 2;
    PushMouseButton(SDL_MOUSEBUTTONDOWN, *flask);
    PushMouseButton(SDL_MOUSEBUTTONUP, *flask);
    window->WaitForEvents(60.0);  // returns at once: the events are queued
    ASSERT_TRUE(SDL_HasEvent(SDL_MOUSEBUTTONDOWN));

    const long long before = Presented();
    const double next = game.app.RunPacedFrame(pressedAt);
    EXPECT_EQ(Presented(), before + 1);
    EXPECT_TRUE(level.currentSelectedFlask.get());  // the press was that frame's touch
    // The flask rises: the frames after it come at the full rate and are drawn.
    now = next;
    const long long rising = Presented();
    const int frames = RunFor(0.1);
    EXPECT_EQ(Presented() - rising, frames);
}

TEST_F(WindowFrames, AnAnswerFromAnotherThreadWakesTheWindowAndIsDrawn) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread worker([] { FrameDemand::Wake(); });
    worker.join();
    window->WaitForEvents(60.0);  // returns at once: the wake-up is queued
    ASSERT_TRUE(SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT));
    const long long before = Presented();
    game.app.RunPacedFrame((ran + now) / 2);
    EXPECT_EQ(Presented(), before + 1);
}
