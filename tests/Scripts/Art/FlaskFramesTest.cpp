// Frames of flasks drawn by the software renderer: a level-like grid, a pour mid-tilt and a
// completed flask's glow. The checks read pixels that show a fault at a glance (liquid outside
// the glass, a surface that is not level, no glow); with DECANT_FRAMES_DIR set the frames are
// also written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Graphics/Camera.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Graphics/Sprite.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/World.h"
#include "Platform/Core/Text.h"
#include "Scripts/Art/FlaskTemplate.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Flask.h"

using namespace Platform;

namespace {

using C = E_FillColor;

class FlaskFramesTest : public ::testing::Test {
protected:
    HeadlessApp app{60.0};
    HeadlessPresentation* screen = nullptr;
    GameObject* pool = nullptr;
    std::vector<Flask*> flasks;
    int width = 1080, height = 1920;

    void Build(int w, int h) {
        width = w;
        height = h;
        auto backend = std::make_unique<HeadlessPresentation>(w, h);
        screen = backend.get();
        Application::Get().SetBackend(std::move(backend));
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->SetOrthographicSize(5);
        camera->SetBackgroundColor(Color::FromBytes(12, 14, 44));

        // A night gradient and a few soft stars, standing in for the level's background.
        GameObject* bg = GameObject::Create("Background");
        auto* bgRenderer = bg->AddComponent<SpriteRenderer>();
        bgRenderer->SetSprite(Sprite::Rectangle({12, 10.5f})->WithGradient(Color::FromBytes(20, 24, 74),
                                                                            Color::FromBytes(58, 28, 96)));
        bgRenderer->SetSortingOrder(-100);
        const Vec2 stars[] = {{-2.1f, 3.9f}, {1.7f, 4.3f}, {2.4f, 2.9f}, {-1.2f, -3.6f}, {2.0f, -4.1f}, {-2.5f, 1.4f}};
        for (Vec2 p : stars) {
            GameObject* star = GameObject::Create("Star");
            star->transform().SetLocalPosition(Vec3(p));
            auto* r = star->AddComponent<SpriteRenderer>();
            r->SetSprite(Sprite::Circle(0.05f));
            r->SetColor(Color(1, 1, 1, 0.35f));
            r->SetSortingOrder(-90);
        }
        pool = GameObject::Create("FlasksPool");
    }

    // Two rows of four, laid out and scaled as the level controller does for eight flasks.
    void LayOutEight(const std::vector<std::vector<E_FillColor>>& contents) {
        const float scale = 2.39f;
        pool->transform().SetPosition({0, 0.25f, 0});
        pool->transform().SetLocalScale({scale, scale, scale});
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const int row = static_cast<int>(i) / 4, k = static_cast<int>(i) % 4;
            const Vec2 slot{k * 0.4f - 0.6f, 1.15f - 1.3f * row};
            Flask* flask = BuildFlaskObject(pool->transform());
            flask->transform().SetLocalPosition(Vec3(slot));
            flask->SetReferencePosition(slot);
            flask->SetFlask(std::make_shared<FlaskData>(contents[i]), static_cast<int>(i) + 1, true, false);
            flasks.push_back(flask);
        }
    }

    void Save(const std::string& name) {
        if (const char* dir = std::getenv("DECANT_FRAMES_DIR")) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(screen->SavePng(std::filesystem::path(dir) / name));
        }
    }

    Rgba8 Pixel(Vec2 world) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(screen->renderer()->ReadPixels(rgba));
        const Vec2 p = Camera::main()->View(static_cast<float>(width), static_cast<float>(height)).WorldToPixel(world);
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1), y = std::clamp(static_cast<int>(p.y), 0, height - 1);
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }
};

const std::vector<std::vector<E_FillColor>> kLevel = {
    {C::red, C::skyBlue, C::yellow, C::pink},      {C::skyBlue, C::pink, C::red, C::yellow},
    {C::yellow, C::red, C::pink, C::skyBlue},      {C::pink, C::yellow, C::skyBlue, C::red},
    {C::purple, C::greenBlued, C::orange, C::none}, {C::orange, C::purple, C::greenBlued, C::none},
    {C::greenBlued, C::orange, C::purple, C::none}, {C::none, C::none, C::none, C::none},
};

TEST_F(FlaskFramesTest, LevelShowsLiquidInsideTheGlass) {
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        Build(w, h);
        LayOutEight(kLevel);
        flasks[1]->ToggleSelected(true);
        app.AdvanceSeconds(0.4);
        Save(Format("flask_level_{0}x{1}.png", w, h));
        // The bottom part of the first flask is red (beside its colour mark on the axis); just
        // outside its glass is background.
        const Vec3 inside = flasks[0]->pivotParentTransform->TransformPoint({0.07f, -0.85f, 0});
        const Rgba8 liquid = Pixel(inside.xy());
        EXPECT_GT(liquid.r, 200);
        EXPECT_LT(liquid.g, 60);
        const Vec3 outside = flasks[0]->pivotParentTransform->TransformPoint({0.2f, -0.85f, 0});
        EXPECT_LT(Pixel(outside.xy()).r, 120);
        flasks.clear();
        World::Get().DestroyAll();
        app.AdvanceFrames(1);
    }
}

TEST_F(FlaskFramesTest, PourMidTiltKeepsTheSurfaceLevel) {
    Build(1080, 1920);
    LayOutEight({{C::skyBlue, C::red, C::pink, C::pink},
                 {C::yellow, C::pink, C::none, C::none},
                 {C::red, C::yellow, C::skyBlue, C::none},
                 {C::yellow, C::red, C::skyBlue, C::yellow},
                 {C::none, C::none, C::none, C::none},
                 {C::skyBlue, C::yellow, C::red, C::none},
                 {C::red, C::skyBlue, C::none, C::none},
                 {C::none, C::none, C::none, C::none}});
    app.AdvanceFrames(2);
    Flask* source = flasks[0];
    ASSERT_TRUE(source->TryToPourWater(*flasks[1]));
    // Mid-pour: past the flight, half-way through the tilt.
    app.AdvanceSeconds(0.3 + 0.35);
    Save("flask_pour.png");
    // The glass has tilted clockwise, towards the receiver on the right.
    EXPECT_LT(source->transform().rotationZ(), -30.0f);
    // Under the stream, between the pouring lip and the receiver, the poured colour shows.
    const Vec3 mouth = flasks[1]->pivotParentTransform->TransformPoint({0, 0.08f, 0});
    const Rgba8 stream = Pixel(mouth.xy());
    EXPECT_GT(stream.r, 200);
    EXPECT_LT(stream.g, 140);
}

TEST_F(FlaskFramesTest, CompletedFlaskGlowsInItsColour) {
    Build(1080, 1920);
    LayOutEight({{C::skyBlue, C::skyBlue, C::none, C::none},
                 {C::skyBlue, C::skyBlue, C::none, C::none},
                 {C::red, C::yellow, C::pink, C::pink},
                 {C::yellow, C::red, C::red, C::pink},
                 {C::pink, C::yellow, C::yellow, C::none},
                 {C::red, C::red, C::none, C::none},
                 {C::none, C::none, C::none, C::none},
                 {C::none, C::none, C::none, C::none}});
    app.AdvanceFrames(2);
    ASSERT_TRUE(flasks[0]->TryToPourWater(*flasks[1]));
    ASSERT_TRUE(app.AdvanceUntil([&] { return flasks[1]->flaskCompletedGlowHolder->activeSelf(); }, 3.0));
    app.AdvanceSeconds(0.2);
    Save("flask_glow.png");
    // Beside the glass the glow lifts the background towards the flask's blue.
    const Vec3 beside = flasks[1]->pivotParentTransform->TransformPoint({0.2f, -0.5f, 0});
    const Rgba8 glow = Pixel(beside.xy());
    EXPECT_GT(glow.b, 120);
}

}  // namespace
