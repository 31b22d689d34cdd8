/*
 * Checks the components that fit the game to its screen: the canvas match for phones and tablets,
 * the container held inside the safe area, and the background scaled to the camera's view. A case
 * sets the screen or platform first, then creates the objects and compares exact numbers. The safe
 * area component acts while it is being added; the other two have their results read after one
 * frame. The last case keeps its objects through two more screen sizes, where
 * Screen::NotifySizeIfChanged makes them adapt again.
 */
#include <gtest/gtest.h>

#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Adapt3dElementToScreenSize.h"
#include "Scripts/NotchSafeArea.h"
#include "Scripts/UI/TabletCanvasScallerModifier.h"

using namespace Platform;

namespace {
// The screen, its safe area and the platform belong to the app's runtime context: each case
// starts from the defaults.
struct ScreenFixture : ::testing::Test {
    HeadlessApp app;
};
}  // namespace

// The width divided by the height picks the match: 1080/1920 is 0.5625, exactly 9:16, and still
// counts as a phone, as does 0.45 for 1080/2400, while 1536/2048 is 0.75, a tablet.
TEST_F(ScreenFixture, TabletsUseTheTabletMatchAndPhonesUpToNineBySixteenTheMobileOne) {
    struct Case { int width, height; float match; };
    for (const Case& c : {Case{1080, 1920, 0.25f}, Case{1536, 2048, 0.75f}, Case{1080, 2400, 0.25f}}) {
        Screen::SetSize(c.width, c.height);
        // The canvas starts at 0.5, which is neither expected match, so a modifier that did
        // nothing would fail.
        UI::Canvas* canvas = UI::Canvas::Create("overlay", 0.5f);
        auto* modifier = canvas->gameObject().AddComponent<TabletCanvasScallerModifier>();
        modifier->matchForMobile = 0.25f;
        modifier->matchForTablet = 0.75f;
        app.AdvanceFrames(1);
        EXPECT_FLOAT_EQ(canvas->GetComponent<UI::CanvasScaler>()->matchWidthOrHeight(), c.match) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(modifier->aspectRatio, static_cast<float>(c.width) / static_cast<float>(c.height));
    }
}

TEST_F(ScreenFixture, TheSafeAreaPlacesTheContainerWhenItIsCreatedWithRoomForTheTopMenuOnIPhone) {
    Screen::SetSize(1080, 2400);
    Screen::SetSafeArea(Rect{0, 0, 1080, 2300});
    struct Case { RuntimePlatform platform; float maxY; };
    for (const Case& c : {Case{RuntimePlatform::Android, 2300.0f / 2400}, Case{RuntimePlatform::IPhone, 2320.0f / 2400}}) {
        Application::OverridePlatform(c.platform);
        GameObject* object = GameObject::Create("safe");
        auto* container = object->AddComponent<UI::RectTransform>();
        // No frame runs between this and the checks: the anchors are set while the component is
        // added, so the RectTransform, the platform and the safe area must be in place before it.
        auto* area = object->AddComponent<NotchSafeArea>();
        EXPECT_EQ(area->_safeAreaContainerRect.get(), container);
        EXPECT_EQ(container->anchorMin(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(container->anchorMax().x, 1);
        // On Android the anchor ends with the safe area, 2300 of 2400; on the iPhone it is 20
        // pixels higher, at 2320.
        EXPECT_FLOAT_EQ(container->anchorMax().y, c.maxY);
        // 2400 - 2300, on the iPhone too: the inset is measured from the safe area and not from
        // the raised anchor.
        EXPECT_FLOAT_EQ(area->PixelsAtTop(), 100);
        EXPECT_FLOAT_EQ(area->PixelsAtBottom(), 0);
        EXPECT_EQ(area->_lastSafeArea, (ScreenRect{0, 0, 1080, 2300}));
    }
}

TEST_F(ScreenFixture, AWholeScreenSafeAreaKeepsTheAnchors) {
    Application::OverridePlatform(RuntimePlatform::IPhone);
    GameObject* object = GameObject::Create("safe");
    auto* container = object->AddComponent<UI::RectTransform>();
    // These anchors differ from the full 0 to 1 range, so writing whole-screen anchors over them
    // would show.
    container->SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
    auto* area = object->AddComponent<NotchSafeArea>();
    EXPECT_EQ(container->anchorMin(), Vec2(0.1f, 0.1f));
    EXPECT_EQ(container->anchorMax(), Vec2(0.9f, 0.9f));
    EXPECT_EQ(area->_lastSafeArea, ScreenRect{});
    EXPECT_EQ(area->topMenuOffset, Vec2(0, 0));
    EXPECT_FLOAT_EQ(area->PixelsAtTop(), 0);
    EXPECT_FLOAT_EQ(area->PixelsAtBottom(), 0);
}

TEST_F(ScreenFixture, AnAdaptedElementCoversTheMainCamerasViewWhenItStarts) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->SetOrthographicSize(5);
    GameObject* background = GameObject::Create("background");
    background->AddComponent<Adapt3dElementToScreenSize>();
    app.AdvanceFrames(1);
    // The view is twice the orthographic size high, 10, and 10 * 9/16 = 5.625 wide on the default
    // portrait screen.
    EXPECT_FLOAT_EQ(background->transform().localScale().x, 5.625f);
    EXPECT_FLOAT_EQ(background->transform().localScale().y, 10);
    EXPECT_FLOAT_EQ(background->transform().localScale().z, 0);
}

TEST_F(ScreenFixture, EveryAdaptationRunsAgainWhenTheScreensSizeChanges) {
    // A notched phone in portrait...
    Application::OverridePlatform(RuntimePlatform::Android);
    Screen::SetSize(1080, 2400);
    Screen::SetSafeArea(Rect{0, 0, 1080, 2300});
    Screen::NotifySizeIfChanged();
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->SetOrthographicSize(5);
    GameObject* background = GameObject::Create("background");
    background->AddComponent<Adapt3dElementToScreenSize>();
    UI::Canvas* canvas = UI::Canvas::Create("overlay", 0.5f);
    auto* modifier = canvas->gameObject().AddComponent<TabletCanvasScallerModifier>();
    modifier->matchForMobile = 0.25f;
    modifier->matchForTablet = 0.75f;
    GameObject* safe = GameObject::Create("safe", &canvas->transform());
    auto* container = safe->AddComponent<UI::RectTransform>();
    container->Stretch();
    auto* area = safe->AddComponent<NotchSafeArea>();
    app.AdvanceFrames(1);
    ASSERT_FLOAT_EQ(container->anchorMax().y, 2300.0f / 2400);

    // ...becomes a landscape window without a notch.
    Screen::SetSize(1920, 1080);
    Screen::SetSafeArea(std::nullopt);
    Screen::NotifySizeIfChanged();
    // No frame is advanced after the notification, so the adaptation must be done by the time it
    // returns. The height stays 10 and the width becomes about 17.78.
    EXPECT_FLOAT_EQ(background->transform().localScale().x, 1920.0f / 1080 * 10);
    EXPECT_FLOAT_EQ(background->transform().localScale().y, 10);
    EXPECT_FLOAT_EQ(canvas->GetComponent<UI::CanvasScaler>()->matchWidthOrHeight(), 0.75f);
    // Here the anchors have to be reset: leaving them alone, as on a first run without a notch,
    // would keep the old 2300/2400.
    EXPECT_EQ(container->anchorMin(), Vec2(0, 0));
    EXPECT_EQ(container->anchorMax(), Vec2(1, 1));
    EXPECT_FLOAT_EQ(area->PixelsAtTop(), 0);

    // And a notched screen again, of another size: the fractions are this screen's.
    Screen::SetSize(1200, 2000);
    Screen::SetSafeArea(Rect{0, 100, 1200, 1800});
    Screen::NotifySizeIfChanged();
    // The area starts at 100 and ends at 100 + 1800 = 1900 of 2000 pixels.
    EXPECT_FLOAT_EQ(container->anchorMin().y, 0.05f);
    EXPECT_FLOAT_EQ(container->anchorMax().y, 0.95f);
    EXPECT_FLOAT_EQ(canvas->GetComponent<UI::CanvasScaler>()->matchWidthOrHeight(), 0.75f);  // 0.6 is wider than 9:16
}
