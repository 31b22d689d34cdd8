/*
 * Drives an appear animation on real UI objects and checks where the element stands as simulated
 * time passes. Each test builds an element under a shared canvas, initializes it, asks it to show
 * or hide, then advances the app clock and reads position, scale, alpha or active state. The order
 * matters: the type and flags are set before initialization, and showing comes after it. Slides,
 * scaling, fades, delays, interrupted shows and destruction are covered.
 */
#include <gtest/gtest.h>

#include "../../Platform/Graphics/GraphicsFixture.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Support/LogCapture.h"

using namespace Platform;
using Type = E_ElementAppearAnimationType;

namespace {

class UIElementAnimationTest : public TestSupport::GraphicsFixture {
protected:
    UIElementAnimationTest() : GraphicsFixture(1080, 1920) { canvas = UI::Canvas::Create("canvas"); }

    // Overwrites rect with each call, so Y() and Scale() read the newest element only. group
    // changes only when p_group is true and otherwise keeps pointing at an earlier element's
    // group. The caller still has to call Initialize(), which leaves room to set further flags
    // first.
    UIElementAnimation* Element(Type p_type, Vec2 p_position = {0, 120}, bool p_group = false) {
        GameObject* object = GameObject::Create("element", &canvas->transform());
        rect = object->AddComponent<UI::RectTransform>();
        rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, p_position, {200, 100});
        if (p_group) group = object->AddComponent<UI::AlphaGroup>();
        auto* anim = object->AddComponent<UIElementAnimation>();
        anim->animationType = p_type;
        return anim;
    }
    float Y() const { return rect->anchoredPosition().y; }
    float Scale() const { return rect->transform().localScale().x; }

    UI::Canvas* canvas;
    UI::RectTransform* rect = nullptr;
    UI::AlphaGroup* group = nullptr;
};

}  // namespace

TEST_F(UIElementAnimationTest, EachSlideStartsItsDistanceTowardsItsEdgeAndComesBackWithItsEase) {
    // Each hidden point is the resting place (0, 120) shifted by 300 along one axis, with y
    // growing upwards: 120 + 300 = 420 for the top, 120 - 300 = -180 for the bottom.
    const struct {
        Type type;
        Vec2 hidden;
    } cases[] = {{Type::moveFromLeft, {-300, 120}},
                 {Type::moveFromTop, {0, 420}},
                 {Type::moveFromRight, {300, 120}},
                 {Type::moveFromBottom, {0, -180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        UIElementAnimation* anim = Element(c.type);
        anim->Initialize();
        EXPECT_EQ(rect->anchoredPosition(), c.hidden);
        anim->Show(true, 0, false);
        app.AdvanceSeconds(0.125);
        // Out-sine is ahead of linear halfway through.
        const Vec2 halfway = rect->anchoredPosition();
        // Distance covered over the full 300 gives progress from 0 to 1 whatever the direction.
        // Out-sine at half time gives sin(45°), about 0.71, inside the bounds below, while linear
        // would give 0.5 and fail.
        const float done = (halfway - c.hidden).Length() / 300.0f;
        EXPECT_GT(done, 0.6f);
        EXPECT_LT(done, 0.85f);
        app.AdvanceSeconds(0.2);
        EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 120}));
        EXPECT_TRUE(anim->IsShown());
    }
}

TEST_F(UIElementAnimationTest, PopUpAndScaleStartAtNothingAndGrowToOne) {
    for (Type type : {Type::popUp, Type::scale}) {
        UIElementAnimation* anim = Element(type);
        anim->Initialize();
        EXPECT_EQ(Scale(), 0.0f);
        anim->Show(true, 0, false);
        app.AdvanceSeconds(0.3);
        EXPECT_EQ(Scale(), 1.0f);
    }
}

TEST_F(UIElementAnimationTest, ADelayedShowThenAnImmediateHideHidesNowAndShowsWhenTheDelayEnds) {
    UIElementAnimation* anim = Element(Type::moveFromBottom);
    anim->startHidden = false;
    anim->Initialize();
    anim->Show(true, 0.5f, false);
    // The hide must not cancel the show still waiting on its delay: both requests stay alive and
    // run in turn.
    anim->Show(false, 0, false);
    EXPECT_FALSE(anim->IsShown());
    app.AdvanceSeconds(0.3);
    EXPECT_FLOAT_EQ(Y(), -180.0f);
    EXPECT_FALSE(anim->IsShown());  // the show still waits for its delay
    // 0.3 + 0.25 = 0.55 s, just past the 0.5 s delay. IsShown() turns true once the show begins,
    // before the slide has arrived.
    app.AdvanceSeconds(0.25);
    EXPECT_TRUE(anim->IsShown());
    app.AdvanceSeconds(0.3);
    EXPECT_FLOAT_EQ(Y(), 120.0f);
}

TEST_F(UIElementAnimationTest, HidingHalfWayThroughAShowReversesFromWhereItIs) {
    UIElementAnimation* anim = Element(Type::moveFromBottom);
    anim->Initialize();
    anim->Show(true, 0, false);
    app.AdvanceSeconds(0.1);
    const float reached = Y();
    ASSERT_GT(reached, -180.0f);
    ASSERT_LT(reached, 120.0f);
    anim->Show(false, 0, false);
    // Two frames are enough to expose a jump, yet too few for the hide to finish.
    app.AdvanceFrames(2);
    EXPECT_LE(Y(), reached);
    EXPECT_GT(Y(), -180.0f);  // no jump to either end
    app.AdvanceSeconds(0.3);
    EXPECT_FLOAT_EQ(Y(), -180.0f);
}

TEST_F(UIElementAnimationTest, FadesUseTheGroupAndDeactivationWaitsForTheHide) {
    // A fade-in element blocks touches only while shown.
    UIElementAnimation* fading = Element(Type::fadeIn, {0, 0}, true);
    fading->Initialize();
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksRaycasts());
    fading->Show(true, 0, false);
    // No frame has passed since Show(), so touches are blocked at once, not when the fade ends.
    EXPECT_TRUE(group->blocksRaycasts());
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(group->alpha(), 1.0f);

    // Type none with the extra fade only fades, over half the duration; hiding with deactivation
    // switches the object off once the hide has run.
    UIElementAnimation* none = Element(Type::none, {0, 0}, true);
    none->alsoApplyFadeIfPossible = true;
    none->Initialize();
    none->Show(true, 0, false);
    // Just past 0.125 s, half of the 0.25 s a slide takes.
    app.AdvanceSeconds(0.14);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 0}));
    none->Show(false, 0, true);
    app.AdvanceSeconds(0.2);
    // The fade is over by now, but the object stays active until somewhere between 0.2 and 0.3 s
    // after the hide.
    EXPECT_TRUE(none->gameObject().activeSelf());
    app.AdvanceSeconds(0.1);
    EXPECT_FALSE(none->gameObject().activeSelf());

    // Without a group a fade-in element says so and does not animate.
    LogCapture log;
    UIElementAnimation* bare = Element(Type::fadeIn);
    bare->Initialize();
    EXPECT_TRUE(log.Contains("No canvas group attached to game objecto :element"));
}

TEST_F(UIElementAnimationTest, DestroyingTheElementStopsItsAnimation) {
    UIElementAnimation* anim = Element(Type::moveFromBottom);
    anim->Initialize();
    anim->Show(true, 0, false);
    // Copied before the destruction, since anim must not be used afterwards.
    const std::string id = anim->AppearTweenId();
    app.AdvanceFrames(2);
    // Proves the tween was running, so its absence at the end can be put down to the destruction.
    ASSERT_TRUE(Tweens::IsTweening(id));
    Destroy(&anim->gameObject());
    app.AdvanceFrames(1);
    EXPECT_FALSE(Tweens::IsTweening(id));
}
