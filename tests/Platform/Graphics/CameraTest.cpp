/*
 * Checks the camera's conversions between screen and world points, first on a bare CameraView with
 * hand-set values, then on a Camera component that takes its size from the screen and its position
 * from its transform. Screen y counts up from the bottom, while output pixels count down from the
 * top.
 */
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

using namespace Platform;

TEST(CameraView, ScreenAndWorldPointsMapBothWays) {
    CameraView view;
    view.orthographicSize = 5.0f;
    view.screenWidth = 1080.0f;
    view.screenHeight = 1920.0f;
    // The orthographic size is half the visible height, so 1920 pixels cover 10 units.
    EXPECT_FLOAT_EQ(view.pixelsPerUnit(), 192.0f);
    // Half the width is 540 / 192 = 2.8125 units. The last case lies 192 pixels right of and above
    // the centre, which is one unit each way.
    const struct {
        Vec2 screen;
        Vec2 world;
    } cases[] = {{{540, 960}, {0, 0}}, {{0, 0}, {-2.8125f, -5}}, {{1080, 1920}, {2.8125f, 5}}, {{732, 1152}, {1, 1}}};
    for (const auto& c : cases) {
        EXPECT_NEAR(view.ScreenToWorld(c.screen).x, c.world.x, 1e-4f);
        EXPECT_NEAR(view.ScreenToWorld(c.screen).y, c.world.y, 1e-4f);
        EXPECT_NEAR(view.WorldToScreen(c.world).x, c.screen.x, 1e-3f);
        EXPECT_NEAR(view.WorldToScreen(c.world).y, c.screen.y, 1e-3f);
    }
    // Output pixels count from the top.
    EXPECT_NEAR(view.WorldToPixel({0, 5}).y, 0.0f, 1e-3f);
}

TEST(CameraView, AMovedAndTurnedCameraStillRoundTrips) {
    CameraView view{{3, -2}, 30.0f, 4.0f, 800, 600};
    const Vec2 world{1.25f, 0.5f};
    const Vec2 back = view.ScreenToWorld(view.WorldToScreen(world));
    EXPECT_NEAR(back.x, world.x, 1e-4f);
    EXPECT_NEAR(back.y, world.y, 1e-4f);
    // The screen centre maps to the camera's position whatever the turn, so x is 3 here even at 30
    // degrees.
    EXPECT_NEAR(view.ScreenToWorld({400, 300}).x, 3.0f, 1e-5f);
}

class CameraComponentTest : public TestSupport::GraphicsFixture {
protected:
    CameraComponentTest() : GraphicsFixture(540, 960) {}
};

TEST_F(CameraComponentTest, TakesItsAspectFromTheScreenAndItsCentreFromItsTransform) {
    camera->transform().SetPosition({1, 2, -10});
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5625f);
    // The z passed in is the distance in front of the camera: -10 + 10 puts the point at world z
    // 0.
    const Vec3 world = camera->ScreenToWorldPoint({270, 480, 10});
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 2.0f, 1e-5f);
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);
    // The fixture sets the orthographic size to 5, so y = 2 + 5 is the top edge of the 960 pixel
    // screen.
    const Vec3 screen = camera->WorldToScreenPoint({1, 7, 0});
    EXPECT_NEAR(screen.y, 960.0f, 1e-3f);
    EXPECT_EQ(Camera::main(), camera);
}
