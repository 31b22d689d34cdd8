/*
 * Steps tweens and sequences frame by frame through a headless app and compares the written values
 * and callbacks with results worked out by hand. The fixture's setters write into a component, so
 * a test advances a number of frames and then reads that component. Durations are whole multiples
 * of the 0.1 s frame, which puts ends and turns on frame boundaries. The easing and curve tests
 * need no app and evaluate the functions directly.
 */
#include <gtest/gtest.h>

#include "Platform/Runtime/Curve.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

namespace {
struct Holder : Component {
    float value = 0;
};

class TweenTest : public ::testing::Test {
protected:
    HeadlessApp app{10.0};  // 0.1 s frames keep the arithmetic readable
    // Must stay below app: members are built in order, so the object is created in the context the
    // app has made current.
    Holder* holder = GameObject::Create("h")->AddComponent<Holder>();
    Tween FloatTween(float from, float to, float duration) {
        return Tween::Float(*holder, from, to, duration, [this](float v) { holder->value = v; });
    }
};
}  // namespace

TEST(Ease, SamplePoints) {
    // Points with a closed form. InBack at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975,
    // and OutBack mirrors it as 1 + 0.0876975, so an ease may leave the range 0 to 1.
    const struct { Ease ease; float t; float expected; } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::InSine, 0.5f, 0.29289f},  {Ease::OutSine, 0.5f, 0.70711f},
        {Ease::InOutSine, 0.25f, 0.14645f}, {Ease::OutQuad, 0.5f, 0.75f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InExpo, 1.0f, 1.0f},     {Ease::OutElastic, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4) << EnumName(c.ease);
    }
}

TEST_F(TweenTest, StartsNextFrameAndReachesTheEnd) {
    bool completed = false;
    FloatTween(0, 10, 0.4f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    app.AdvanceFrames(1);  // made between frames: steps from the next frame on
    // One frame of four: 10 * 0.1 / 0.4 = 2.5.
    EXPECT_NEAR(holder->value, 2.5f, 1e-4);
    app.AdvanceFrames(2);
    EXPECT_FALSE(completed);
    app.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(holder->value, 10);
    EXPECT_TRUE(completed);

    // One made during a frame takes its first step in the next frame.
    struct Spawner : Component {
        float value = -1;
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            spawned = true;
            Tween::Float(*this, 0, 1, 0.2f, [this](float v) { value = v; }).SetEase(Ease::Linear);
        }
    };
    Spawner* spawner = GameObject::Create("s")->AddComponent<Spawner>();
    app.AdvanceFrames(1);
    // The first frame runs Update, which makes the tween; the -1 still standing shows that making
    // it does not call the setter.
    EXPECT_FLOAT_EQ(spawner->value, -1);
    app.AdvanceFrames(1);
    EXPECT_NEAR(spawner->value, 0.5f, 1e-4);
}

TEST_F(TweenTest, YoyoAndIncrementalLoops) {
    // Each loop takes two frames. The value is 1 at the turn, 0.5 halfway back and 0 at the end,
    // so Yoyo counts the way back as a loop of its own.
    FloatTween(0, 1, 0.2f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    app.AdvanceFrames(2);
    EXPECT_NEAR(holder->value, 1, 1e-4);
    app.AdvanceFrames(1);
    EXPECT_NEAR(holder->value, 0.5f, 1e-4);
    app.AdvanceFrames(1);
    EXPECT_NEAR(holder->value, 0, 1e-4);

    Holder* other = GameObject::Create("o")->AddComponent<Holder>();
    // The start is read through the getter, here 0. Incremental moves the range on by its length
    // each loop, 0 to 2, 2 to 4, 4 to 6; loops that restarted would end at 2.
    Tween::To(*other, std::function<float()>([other] { return other->value; }), [other](float v) { other->value = v; }, 2, 0.1f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental);
    app.AdvanceFrames(3);
    EXPECT_NEAR(other->value, 6, 1e-4);
}

TEST_F(TweenTest, KillByIdStopsWithoutCompleting) {
    bool completed = false;
    FloatTween(0, 1, 1).SetId("fill_7").OnComplete([&] { completed = true; });
    app.AdvanceFrames(3);
    const float atKill = holder->value;
    EXPECT_EQ(Tweens::Kill("fill_7"), 1);
    // Two seconds, well past the tween's one, so a tween still alive would have moved the value
    // and completed.
    app.AdvanceFrames(20);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(holder->value, atKill);
    EXPECT_FALSE(Tweens::IsTweening("fill_7"));
}

TEST_F(TweenTest, DiesWithItsTarget) {
    FloatTween(0, 1, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // The setter writes through holder, so a tween that outlived the object would write to a
    // destroyed component.
    Destroy(&holder->gameObject());
    app.AdvanceFrames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceTiming) {
    std::vector<std::string> events;
    // The timeline is a from 0 to 0.2 s, a gap to 0.3 s where the callback sits, then b to 0.5 s.
    // At 0.4 s b is half done: 1 + 2 * 0.5 = 2. On the last frame b completes before the sequence
    // does.
    Sequence::Create(holder)
        .Append(FloatTween(0, 1, 0.2f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("a"); }))
        .AppendInterval(0.1f)
        .AppendCallback([&] { events.push_back("callback"); })
        .Append(FloatTween(1, 3, 0.2f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("b"); }))
        .OnComplete([&] { events.push_back("done"); });
    app.AdvanceFrames(2);  // 0.2 s of the timeline
    EXPECT_EQ(events, (std::vector<std::string>{"a"}));
    app.AdvanceFrames(1);  // 0.3 s
    EXPECT_EQ(events, (std::vector<std::string>{"a", "callback"}));
    app.AdvanceFrames(1);  // 0.4 s
    EXPECT_NEAR(holder->value, 2, 1e-4);
    app.AdvanceFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "callback", "b", "done"}));
}

TEST(Curve, HermiteBetweenKeysFlatOutside) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_NEAR(line.Evaluate(0.5f), 1, 1e-5);
    EXPECT_NEAR(line.Evaluate(-1), 0, 1e-6);
    EXPECT_NEAR(line.Evaluate(3), 4, 1e-6);
    // With flat tangents the curve is 3t² - 2t³; at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve ease{{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6);  // smoothstep
    const AnimationCurve smooth = AnimationCurve::Smooth({{0, 0}, {1, 2}, {2, 3}});
    EXPECT_NEAR(smooth.Evaluate(1), 2, 1e-6);
    // The keys only rise, so the smoothed tangents must not carry the curve above the last key's
    // value of 3; the margin is for float rounding.
    for (float t = 0; t <= 2; t += 0.05f) EXPECT_LE(smooth.Evaluate(t), 3 + 1e-5);
}
