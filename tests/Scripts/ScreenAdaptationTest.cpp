#include <gtest/gtest.h>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/NotchSafeArea.h"
#include "Scripts/UI/TabletCanvasScallerModifier.h"

using namespace Platform;

TEST(TabletCanvasScallerModifier, PhonesUpToNineBySixteenUseTheMobileMatch) {
    HeadlessApp app;
    auto* modifier = GameObject::Create("canvas")->AddComponent<TabletCanvasScallerModifier>();
    modifier->matchForMobile = 0.25f;
    modifier->matchForTablet = 0.75f;
    struct Case { Vec2 screen; float match; };
    for (const Case& c : {Case{{1080, 1920}, 0.25f}, Case{{1536, 2048}, 0.75f}, Case{{1080, 2400}, 0.25f}}) {
        EXPECT_FLOAT_EQ(modifier->MatchFor(c.screen), c.match) << c.screen.x << "x" << c.screen.y;
    }
}

TEST(NotchSafeArea, AnchorsFollowTheSafeAreaWithRoomForTheTopMenuOnIPhone) {
    HeadlessApp app;
    struct Case { RuntimePlatform platform; float maxY; };
    for (const Case& c : {Case{RuntimePlatform::Android, 2300.0f / 2400}, Case{RuntimePlatform::IPhone, 2320.0f / 2400}}) {
        auto* area = GameObject::Create("safe")->AddComponent<NotchSafeArea>();
        area->CheckDeviceSafeArea({0, 0, 1080, 2300}, {1080, 2400}, c.platform);
        EXPECT_EQ(area->anchorMin, Vec2(0, 0));
        EXPECT_FLOAT_EQ(area->anchorMax.x, 1);
        EXPECT_FLOAT_EQ(area->anchorMax.y, c.maxY);
        EXPECT_FLOAT_EQ(area->PixelsAtTop(), 100);
        EXPECT_FLOAT_EQ(area->PixelsAtBottom(), 0);
    }
}

TEST(NotchSafeArea, AWholeScreenSafeAreaKeepsTheAnchors) {
    HeadlessApp app;
    auto* area = GameObject::Create("safe")->AddComponent<NotchSafeArea>();
    area->anchorMin = {0.1f, 0.1f};
    area->CheckDeviceSafeArea({0, 0, 1080, 1920}, {1080, 1920}, RuntimePlatform::IPhone);
    EXPECT_EQ(area->anchorMin, Vec2(0.1f, 0.1f));
    EXPECT_EQ(area->_lastSafeArea, ScreenRect{});
    EXPECT_EQ(area->topMenuOffset, Vec2(0, 0));
    EXPECT_FLOAT_EQ(area->PixelsAtTop(), 0);
    EXPECT_FLOAT_EQ(area->PixelsAtBottom(), 0);
}

#include "Scripts/Adapt3dElementToScreenSize.h"

TEST(Adapt3dElementToScreenSize, CoversTheCameraView) {
    const Vec3 scale = Adapt3dElementToScreenSize::ScaleFor({1080, 1920}, 5);
    EXPECT_FLOAT_EQ(scale.x, 5.625f);
    EXPECT_FLOAT_EQ(scale.y, 10);
    EXPECT_FLOAT_EQ(scale.z, 0);
}
