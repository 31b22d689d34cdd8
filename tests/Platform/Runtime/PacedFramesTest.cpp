// The real-time loop's pacing on a virtual clock: each frame runs at the time the previous one
// asked for (RunPacedFrame), and a counting backend tells which frames were drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/NullBackend.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

namespace {

std::atomic<int> g_pacedFramesWakes{0};

class CountingBackend : public NullBackend {
public:
    void Draw() override { ++drawn; }
    bool CanBeSeen() const override { return visible; }
    WakeFunction Waker() const override { return [] { ++g_pacedFramesWakes; }; }
    int drawn = 0;
    bool visible = true;
};

struct Owner : Component {};

class PacedFrames : public ::testing::Test {
protected:
    PacedFrames() {
        auto backend = std::make_unique<CountingBackend>();
        device = backend.get();
        app.SetBackend(std::move(backend));
    }

    // Runs paced frames until the clock has passed `seconds` more; returns how many ran.
    int RunFor(double seconds) {
        const double end = now + seconds;
        int frames = 0;
        while (now < end) {
            now = app.RunPacedFrame(now);
            ++frames;
        }
        return frames;
    }

    // Frames drawn over `seconds` once the loop has settled.
    int DrawnOver(double seconds) {
        RunFor(0.5);
        const int before = device->drawn;
        RunFor(seconds);
        return device->drawn - before;
    }

    HeadlessApp app{60};
    CountingBackend* device = nullptr;
    double now = 0;
};

Routine SetAfter(float seconds, double* resumedAt) {
    co_await WaitForSeconds(seconds);
    *resumedAt = Time::timeAsDouble();
}

}  // namespace

TEST_F(PacedFrames, WhatMovesDecidesTheRateOfDrawing) {
    enum class Mover { Nothing, Tween, AmbientTween, TweenOnAnInactiveObject, Hold, HiddenWindow };
    constexpr int kAmbientRate = -1;  // two seconds at the pacer's ambient rate
    struct Case {
        const char* name;
        Mover mover;
        int drawnInTwoSeconds;
    };
    const Case cases[] = {
        {"a still screen draws nothing", Mover::Nothing, 0},
        {"a running tween draws every frame", Mover::Tween, 120},
        {"an ambient tween alone draws at the ambient rate", Mover::AmbientTween, kAmbientRate},
        {"a tween on an inactive object draws nothing", Mover::TweenOnAnInactiveObject, 0},
        {"a hold draws every frame", Mover::Hold, 120},
        {"a hidden window draws nothing, even with a tween running", Mover::HiddenWindow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* object = GameObject::Create("Mover");
        Owner* owner = object->AddComponent<Owner>();
        std::optional<FrameDemand::Hold> hold;
        float value = 0;
        auto endless = [&] { return Tween::Float(*owner, 0, 1, 0.5f, [&](float v) { value = v; }).SetLoops(-1, LoopType::Yoyo); };
        switch (c.mover) {
            case Mover::Nothing: break;
            case Mover::Tween: endless(); break;
            case Mover::AmbientTween: endless().SetAmbient(); break;
            case Mover::TweenOnAnInactiveObject:
                endless();
                object->SetActive(false);
                break;
            case Mover::Hold: hold.emplace(); break;
            case Mover::HiddenWindow:
                endless();
                device->visible = false;
                break;
        }
        const int drawn = DrawnOver(2.0);
        const int expected =
            c.drawnInTwoSeconds == kAmbientRate ? static_cast<int>(2.0 * app.pacer().rates().ambient) : c.drawnInTwoSeconds;
        EXPECT_NEAR(drawn, expected, 1);
        Tweens::KillAll();
        Destroy(object);
        device->visible = true;
        RunFor(0.2);
    }
}

TEST_F(PacedFrames, ARoutineResumesOnTimeWithNothingDrawn) {
    Owner* owner = GameObject::Create("Waiter")->AddComponent<Owner>();
    RunFor(0.3);  // the creation's frame is drawn; then the screen stands still
    const int drawnBefore = device->drawn;
    const double start = Time::timeAsDouble();
    double resumedAt = -1;
    Routines::Start(SetAfter(1.25f, &resumedAt), owner);
    const int frames = RunFor(2.0);
    ASSERT_GE(resumedAt, 0);
    // It resumed in the first frame at or after its time, though only idle frames ran around it.
    EXPECT_GE(resumedAt - start, 1.25 - 1e-6);
    EXPECT_LT(resumedAt - start, 1.25 + 1.0 / 60.0);
    EXPECT_LE(frames, 2.0 * app.pacer().rates().idle + 4);
    // Its resumption is a frame of its own, drawn; nothing else was.
    EXPECT_EQ(device->drawn - drawnBefore, 1);
}

TEST_F(PacedFrames, AStrayRequestDrawsOneFrameAndTheLoopGoesBackToIdle) {
    RunFor(0.5);
    const int before = device->drawn;
    FrameDemand::Request();  // as an input or an answer from another thread does
    const double at = now;
    const double next = app.RunPacedFrame(now);
    EXPECT_EQ(device->drawn, before + 1);
    EXPECT_NEAR(next - at, 1.0 / 60.0, 1e-9);  // the full rate follows a change
    now = next;
    RunFor(1.0);
    EXPECT_EQ(device->drawn, before + 1);
}

TEST_F(PacedFrames, WorkHandedOverFromAnotherThreadWakesTheLoopAndIsDrawn) {
    g_pacedFramesWakes = 0;
    RunFor(0.5);
    const int before = device->drawn;
    std::thread worker([] { FrameDemand::Wake(); });
    worker.join();
    EXPECT_EQ(g_pacedFramesWakes.load(), 1);  // the backend's wait was cut short
    app.RunPacedFrame(now);
    EXPECT_EQ(device->drawn, before + 1);
}

TEST_F(PacedFrames, HeadlessFramesAreAllDrawn) {
    app.AdvanceFrames(30);
    EXPECT_EQ(device->drawn, 30);
}

// Start-up work asked to wait for the first picture runs once, after the first frame that was
// drawn, in the order it was asked for; asked for later, it runs at once.
TEST_F(PacedFrames, WorkAfterTheFirstPresentWaitsForTheFirstDrawnFrame) {
    std::vector<std::string> ran;
    app.AfterFirstPresent([&] { ran.push_back("sounds at " + std::to_string(device->drawn)); });
    app.AfterFirstPresent([&] { ran.push_back("audio at " + std::to_string(device->drawn)); });

    device->visible = false;  // a window that opens hidden presents nothing
    RunFor(0.5);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(app.presented());

    device->visible = true;
    FrameDemand::Request();
    RunFor(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"sounds at 1", "audio at 1"}));

    app.AfterFirstPresent([&] { ran.push_back("late"); });
    EXPECT_EQ(ran.size(), 3u);
    RunFor(0.5);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(PacedFrames, WorkAfterTheFirstPresentRunsAfterTheFirstHeadlessFrame) {
    int ranAfter = -1;
    app.AfterFirstPresent([&] { ranAfter = device->drawn; });
    EXPECT_EQ(ranAfter, -1);
    app.AdvanceFrames(2);
    EXPECT_EQ(ranAfter, 1);
}
