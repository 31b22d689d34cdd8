/*
 * Steps a 60 fps headless app through two alpha animations and reads the sprite's alpha at chosen
 * moments: a background spark with random strength and period, and a dark underlay that fades in
 * and out.
 */
#include <gtest/gtest.h>

#include "Platform/Core/Random.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/UI/BackgroundSparkBump.h"
#include "Scripts/UI/CameraManager.h"

using namespace Platform;

TEST(BackgroundSparkBump, PulsesBetweenItsAlphaAndABrighterOneAfterHalfItsPeriod) {
    HeadlessApp app(60);
    Random::Shared().InitState(7);
    GameObject* object = GameObject::Create("spark");
    auto* sprite = object->AddComponent<SpriteRenderer>();
    sprite->SetAlpha(0.2f);
    auto* spark = object->AddComponent<BackgroundSparkBump>();
    app.AdvanceFrames(1);
    EXPECT_EQ(spark->spriteRenderer.get(), sprite);
    ASSERT_GE(spark->bumpRatio, 1.5f);
    ASSERT_LE(spark->bumpRatio, 2.5f);
    ASSERT_GE(spark->bumpDuration, 1.0f);
    ASSERT_LE(spark->bumpDuration, 3.0f);
    // Stops just short of the half-period delay: with a duration of 2 that is 0.95 seconds, and
    // the alpha has not moved yet.
    app.AdvanceSeconds(spark->bumpDuration * 0.5 - 0.05);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.2f);
    float highest = sprite->color().a;
    // Samples three periods frame by frame, 360 frames for a duration of 2, so the peak is caught;
    // a ratio of 2 puts it near 0.4.
    for (int i = 0; i < static_cast<int>(spark->bumpDuration * 60 * 3); ++i) {
        app.AdvanceFrames(1);
        highest = std::max(highest, sprite->color().a);
    }
    EXPECT_NEAR(highest, 0.2f * spark->bumpRatio, 0.01f);
    EXPECT_GE(sprite->color().a, 0.2f - 1e-4f);
}

TEST(CameraManager, UnderlayFadesToHalfAndBackInHalfASecond) {
    HeadlessApp app(60);
    auto* camera = GameObject::Create("camera")->AddComponent<CameraManager>();
    auto* underlay = GameObject::Create("underlay")->AddComponent<SpriteRenderer>();
    underlay->SetAlpha(0);
    camera->result3dDarkUnderlay = underlay;
    app.AdvanceFrames(1);
    EXPECT_EQ(CameraManager::Instance, camera);
    camera->Toggle3dDarkUnderlay(true);
    // The extra 0.05 seconds let the half-second fade finish.
    app.AdvanceSeconds(0.55);
    EXPECT_FLOAT_EQ(underlay->color().a, 0.5f);
    camera->Toggle3dDarkUnderlay(false);
    app.AdvanceSeconds(0.55);
    EXPECT_FLOAT_EQ(underlay->color().a, 0.0f);
}
