/*
 * Drives the UI frame by frame and checks scaling, layout, touch routing, button states, group
 * alpha and label drawing. The scaler is tested on its own; the other tests share a canvas whose
 * units are half a pixel, so positions are given in canvas units while taps and expected points
 * are in screen pixels. Input is queued first and takes effect when frames are advanced, so a test
 * acts, advances and then checks.
 */
#include <gtest/gtest.h>

#include "../Graphics/GraphicsFixture.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/AlphaGroup.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasRaycaster.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;
using namespace Platform::UI;

// At 1536 x 2048 the ratios to 1080 x 1920 are 1.42222 and 1.06667. A match of 0.5 gives their
// geometric mean, sqrt(1.42222 * 1.06667) = 1.23168; a plain average would give 1.24444, far
// outside the tolerance.
TEST(CanvasScaler, BlendsTheWidthAndHeightRatiosInLogSpace) {
    CanvasScaler scaler;
    const struct {
        float width, height, match, expected;
    } cases[] = {
        {1080, 1920, 0.0f, 1.0f},     {540, 960, 0.0f, 0.5f},       {1536, 2048, 0.0f, 1.42222f},
        {1536, 2048, 1.0f, 1.06667f}, {1536, 2048, 0.5f, 1.23168f}, {1080, 2400, 1.0f, 1.25f},
    };
    for (const auto& c : cases) {
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler.ScaleFactorFor(c.width, c.height), c.expected, 1e-4f);
    }
}

namespace {

class UITest : public TestSupport::GraphicsFixture {
protected:
    UITest() : GraphicsFixture(540, 960) {
        canvas = Canvas::Create("canvas", 0.0f);  // 1080 x 1920 reference on a 540 x 960 screen: scale 0.5
    }

    // Lives on the heap so that its address, which the click handler holds, stays the same when
    // the owner is returned or moved.
    struct TestButton {
        Button* button;
        UI::Image* image;
        int clicks = 0;
    };
    std::unique_ptr<TestButton> MakeButton(Transform& parent, Vec2 position, Vec2 size) {
        auto result = std::make_unique<TestButton>();
        GameObject* object = GameObject::Create("button", &parent);
        object->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        result->image = object->AddComponent<UI::Image>();
        result->button = object->AddComponent<Button>();
        result->button->SetTargetGraphic(result->image);
        TestButton* raw = result.get();
        // The handler captures a raw pointer and is never removed here, so the returned object
        // must outlive every click the test can cause.
        result->button->onClick.AddForever([raw] { ++raw->clicks; });
        return result;
    }
    Vec2 ScreenOf(Component& c) { return c.GetComponent<RectTransform>()->ScreenPosition(); }
    // Runs frames after queuing the tap, so callers can check click counts as soon as this
    // returns.
    void Tap(Vec2 screen) {
        Input::SimulateTap(screen);
        app.AdvanceFrames(2);
    }

    Canvas* canvas;
};

}  // namespace

TEST_F(UITest, AnchoredRectanglesFollowTheirParentAndTheScale) {
    GameObject* title = GameObject::Create("title", &canvas->transform());
    auto* rect = title->AddComponent<RectTransform>();
    // Anchored to the middle of the top edge: 150 units down at scale 0.5 is 75 pixels, which puts
    // the centre at (270, 885).
    rect->Place({0.5f, 1.0f}, {0.5f, 0.5f}, {0, -150}, {900, 130});
    EXPECT_NEAR(rect->ScreenPosition().x, 270.0f, 1e-3f);
    EXPECT_NEAR(rect->ScreenPosition().y, 960.0f - 75.0f, 1e-3f);
    GameObject* child = GameObject::Create("child", &title->transform());
    auto* stretched = child->AddComponent<RectTransform>();
    stretched->SetAnchors({0, 0}, {1, 1});
    // With the anchors on the parent's corners the size delta is added to the parent's size: 900 -
    // 100 = 800 units wide.
    stretched->SetSizeDelta({-100, 0});
    EXPECT_NEAR(stretched->rect().width, 800.0f, 1e-3f);
    title->transform().SetLocalScale({2, 2, 1});
    // The scaled rectangle reaches 400 pixels to each side of x = 270, so 390 is inside and 410
    // outside. Both points lie beyond the 540 pixel screen: the test is plain geometry, not
    // clipped to the screen.
    EXPECT_TRUE(stretched->ContainsScreenPoint({270 + 390, 885}));  // 800 units * 2 * 0.5 wide
    EXPECT_FALSE(stretched->ContainsScreenPoint({270 + 410, 885}));
}

TEST_F(UITest, ATapClicksTheTopmostButtonUnderIt) {
    // In pixels the first button covers x from 195 to 345 and the second from 245 to 395, so a tap
    // at 310 is over both and one at 210 over the first alone.
    auto below = MakeButton(canvas->transform(), {0, 0}, {300, 300});
    auto above = MakeButton(canvas->transform(), {100, 0}, {300, 300});
    Tap({270 + 40, 480});  // over both: the later sibling is on top
    EXPECT_EQ(above->clicks, 1);
    EXPECT_EQ(below->clicks, 0);
    Tap({270 - 60, 480});  // over the first only
    EXPECT_EQ(below->clicks, 1);
    Tap({10, 10});
    EXPECT_EQ(below->clicks + above->clicks, 2);
}

TEST_F(UITest, APressReleasedElsewhereIsNoClick) {
    auto button = MakeButton(canvas->transform(), {0, 0}, {200, 200});
    Input::QueueEvent({PointerEvent::Kind::Down, 5, ScreenOf(*button->button)});
    app.AdvanceFrames(1);
    EXPECT_EQ(button->button->currentSelectionState(), SelectionState::Pressed);
    // The button covers 100 x 100 pixels around the screen's centre, so (5, 5) is well outside it.
    Input::QueueEvent({PointerEvent::Kind::Up, 5, {5, 5}});
    app.AdvanceFrames(1);
    EXPECT_EQ(button->clicks, 0);
}

TEST_F(UITest, TheInputSwitchAndGroupsDecideWhatTouchesReach) {
    GameObject* panel = GameObject::Create("panel", &canvas->transform());
    panel->AddComponent<RectTransform>()->Stretch();
    auto* group = panel->AddComponent<AlphaGroup>();
    auto button = MakeButton(panel->transform(), {0, 0}, {200, 200});
    const Vec2 at = ScreenOf(*button->button);

    canvas->GetComponent<CanvasRaycaster>()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Raycast(at), nullptr);
    Tap(at);
    EXPECT_EQ(button->clicks, 0);
    // Switched back on so that the checks below depend on the group alone.
    canvas->GetComponent<CanvasRaycaster>()->SetEnabled(true);

    group->SetInteractable(false);  // still hit, but the button is disabled
    EXPECT_EQ(EventSystem::Raycast(at), button->image);
    Tap(at);
    EXPECT_EQ(button->clicks, 0);
    EXPECT_EQ(button->button->currentSelectionState(), SelectionState::Disabled);

    // Restored first, so that the missing hit can only come from the raycast setting.
    group->SetInteractable(true);
    group->SetBlocksRaycasts(false);  // touches go through the group
    EXPECT_EQ(EventSystem::Raycast(at), nullptr);

    group->SetBlocksRaycasts(true);
    // A count of exactly one also shows that the earlier taps were dropped, not kept until the
    // button worked again.
    Tap(at);
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(UITest, ButtonStatesShowTheirColoursAfterTheFade) {
    auto button = MakeButton(canvas->transform(), {0, 0}, {200, 200});
    ColorBlock colors;
    colors.normalColor = Color(1, 1, 1, 1);
    colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    colors.selectedColor = Color(0.9f, 0.9f, 1.0f, 1);
    colors.disabledColor = Color(0.3f, 0.3f, 0.3f, 0.5f);
    colors.fadeDuration = 0.1f;
    button->button->SetColors(colors);
    app.AdvanceFrames(1);
    EXPECT_EQ(button->image->tint(), colors.normalColor);

    Input::QueueEvent({PointerEvent::Kind::Down, 5, ScreenOf(*button->button)});
    app.AdvanceFrames(1);
    EXPECT_NE(button->image->tint(), colors.pressedColor);  // fading
    // Twice the fade's duration, so the tint has arrived and can be compared exactly.
    app.AdvanceSeconds(0.2);
    EXPECT_EQ(button->button->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(button->image->tint(), colors.pressedColor);

    Input::QueueEvent({PointerEvent::Kind::Up, 5, ScreenOf(*button->button)});
    app.AdvanceSeconds(0.2);
    EXPECT_EQ(button->button->currentSelectionState(), SelectionState::Selected);
    EXPECT_EQ(button->image->tint(), colors.selectedColor);

    // The button is still selected here; being disabled takes precedence over that in the colour
    // shown.
    button->button->SetInteractable(false);
    app.AdvanceSeconds(0.2);
    EXPECT_EQ(button->image->tint(), colors.disabledColor);
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(UITest, NestedGroupsMultiplyTheirAlpha) {
    GameObject* outer = GameObject::Create("outer", &canvas->transform());
    outer->AddComponent<AlphaGroup>()->SetAlpha(0.5f);
    GameObject* inner = GameObject::Create("inner", &outer->transform());
    auto* group = inner->AddComponent<AlphaGroup>();
    group->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(AlphaGroup::EffectOn(*inner).alpha, 0.25f);
    // The outer group's 0.5 no longer counts, which leaves the inner group's own 0.5 instead of
    // 0.5 * 0.5 = 0.25.
    group->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(AlphaGroup::EffectOn(*inner).alpha, 0.5f);
}

// A label waiting below the screen to slide in (a button's appear animation) rasterises none of
// its glyphs until it, or its shadow, reaches the screen.
TEST_F(UITest, ALabelWhollyOffTheScreenRasterisesNoGlyphsUntilItComesOn) {
    ASSERT_TRUE(Fonts::Default()) << "install fonts-quicksand or fonts-dejavu-core";
    GameObject* object = GameObject::Create("label", &canvas->transform());
    auto* rect = object->AddComponent<RectTransform>();
    auto* label = object->AddComponent<UI::Label>();
    label->SetText("SKIP LEVEL");
    label->SetFontSize(50);
    label->SetShadow(Color(0, 0, 0, 0.5f), {0, -6}, 8);
    GlyphCache& glyphs = GlyphCache::For(*presentation_->renderer());

    struct Place {
        const char* name;
        Vec2 position;  // from the canvas's bottom centre, reference units (the screen is 1920 high)
        bool rasterised;
    };
    // In the third place the label's 90 unit high box spans -105 to -15, wholly below the edge, so
    // its glyphs are needed for the shadow alone.
    const Place places[] = {
        {"600 below the screen", {0, -600}, false},
        {"far to the right", {3000, 960}, false},
        {"its shadow's reach over the bottom edge", {0, -60}, true},
        {"on the screen", {0, 960}, true},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // Every place draws the same text, so glyphs left in the cache by the third would keep the
        // count from rising for the fourth.
        glyphs.Clear();
        rect->Place({0.5f, 0.0f}, {0.5f, 0.5f}, place.position, {300, 90});
        const int before = glyphs.rasterizations();
        app.AdvanceFrames(1);
        EXPECT_EQ(glyphs.rasterizations() > before, place.rasterised);
    }
}
