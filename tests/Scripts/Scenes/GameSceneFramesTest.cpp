// Frames of the real game drawn by the software renderer, at a phone's and a tablet's size: a
// fresh level, a pour mid-tilt and a completed flask's glow, reached by autoplay. The game runs
// on the null renderer until the moment comes, and that one frame is drawn. The checks read
// pixels that show a fault at a glance; with DECANT_FRAMES_DIR set the frames are also written
// there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Liquid.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Support/AutoplaySolver.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/SoftwareFrame.h"

using namespace Platform;

namespace {

struct Size {
    int width, height;
};

class GameSceneFramesTest : public ::testing::TestWithParam<Size> {
protected:
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    AutoplayDriver* driver = nullptr;

    // Boots into level p_level, with the autoplay driver playing it when p_autoplay.
    void Boot(int p_level, bool p_autoplay = true) {
        SaveLoadManager::SaveFile(Format("{\"currentLevel\":{0},\"undoAmount\":9,\"newFlaskAmount\":3}", p_level),
                                  "playerProgress", "Data");
        app.SetBackend(std::make_unique<HeadlessPresentation>(GetParam().width, GetParam().height, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        if (!p_autoplay) return;
        GameObject* object = GameObject::Create("Autoplay");
        DontDestroyOnLoad(object);
        driver = object->AddComponent<AutoplayDriver>();
        driver->solver = TestSupport::SolveForAutoplay;
    }

    bool RunUntil(const std::function<bool()>& p_moment, double p_seconds) {
        return app.AdvanceUntil([&] { return LevelController::Instance && p_moment(); }, p_seconds);
    }

    // Draws the next frame on the software renderer and keeps its pixels.
    void Draw(const std::string& p_name) {
        DrawSoftwareFrame(app, GetParam().width, GetParam().height, p_name, &_pixels);
    }

    Rgba8 PixelAt(Vec3 p_world) const {
        const Vec2 p = Camera::main()->View().WorldToPixel(p_world.xy());
        const int x = std::clamp(static_cast<int>(p.x), 0, GetParam().width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, GetParam().height - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(GetParam().width) + x) * 4;
        return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
    }

    static float Distance(Rgba8 p_a, Color p_b) {
        const Color a = Color::FromBytes(p_a.r, p_a.g, p_a.b);
        return std::abs(a.r - p_b.r) + std::abs(a.g - p_b.g) + std::abs(a.b - p_b.b);
    }

    static Flask* FirstFlask(const std::function<bool(const Flask&)>& p_test) {
        for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks)
            if (flask && p_test(*flask)) return flask.get();
        return nullptr;
    }

private:
    std::vector<std::uint8_t> _pixels;
};

}  // namespace

TEST_P(GameSceneFramesTest, AFreshLevelShowsEveryFlasksLiquidOverTheSky) {
    Boot(12, false);
    ASSERT_TRUE(RunUntil([] { return !LevelController::Instance->levelFlasks.empty(); }, 5.0));
    app.AdvanceSeconds(2.0);  // the first flask, the last to move, has landed
    Draw("level12");
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        ASSERT_TRUE(flask);
        if (flask->flaskData->FilledAmount() == 0) continue;
        // The bottom part, just above the rounded end, beside the colour mark on the axis.
        const Vec3 bottom = flask->pivotParentTransform->TransformPoint({0.08f, -0.8f, 0});
        EXPECT_LT(Distance(PixelAt(bottom), LocalDatabase::GetFillColorValue(flask->flaskData->fill[0])), 0.25f);
    }
    // The sky: violet above, night blue below.
    const Rgba8 top = PixelAt({0, 4.9f, 0}), bottom = PixelAt({0, -4.9f, 0});
    EXPECT_GT(top.r, bottom.r);
}

TEST_P(GameSceneFramesTest, APourMidTiltRunsAStreamIntoTheReceiver) {
    Boot(12);
    const auto tilted = [](const Flask& f) { return f.isPouringWater && std::abs(f.transform().localRotationZ()) > 45.0f; };
    ASSERT_TRUE(RunUntil([&] { return FirstFlask(tilted) != nullptr; }, 20.0));
    Flask* pouring = FirstFlask(tilted);
    Draw("pour-mid-tilt");
    // Halfway down the stream, its colour.
    const Liquid* stream = pouring->liquid.get();
    ASSERT_TRUE(stream && stream->gameObject().activeInHierarchy());
    const Vec3 mouth = stream->transform().position();
    EXPECT_LT(Distance(PixelAt({mouth.x, mouth.y - 0.15f, 0}), stream->liquidRenderer->color()), 0.35f);
}

TEST_P(GameSceneFramesTest, ACompletedFlaskGlowsInItsColour) {
    Boot(12);
    const auto glowing = [](const Flask& f) {
        return f.flaskCompletedGlowHolder->activeSelf() && f.flaskCompletedGlow->color().a > 0.45f;
    };
    ASSERT_TRUE(RunUntil([&] { return FirstFlask(glowing) != nullptr; }, 60.0));
    Flask* completed = FirstFlask(glowing);
    ASSERT_TRUE(completed->flaskData->IsCompleted());
    const Color colour = LocalDatabase::GetFillColorValue(completed->flaskData->ColorOnTop());
    // Just outside the glass on both sides, halfway down: only the glow lights the sky there.
    const std::vector<Vec3> beside = {completed->pivotParentTransform->TransformPoint({-0.2f, -0.47f, 0}),
                                      completed->pivotParentTransform->TransformPoint({0.2f, -0.47f, 0})};
    Draw("completed-glow");
    std::vector<Rgba8> lit;
    for (const Vec3& point : beside) lit.push_back(PixelAt(point));
    // The same frame without the glow: what the glow adds is the difference.
    completed->flaskCompletedGlowHolder->SetActive(false);
    Draw("completed-glow-unlit");
    for (std::size_t i = 0; i < beside.size(); ++i) {
        const Rgba8 sky = PixelAt(beside[i]);
        const Color added(static_cast<float>(lit[i].r - sky.r) / 255.0f, static_cast<float>(lit[i].g - sky.g) / 255.0f,
                          static_cast<float>(lit[i].b - sky.b) / 255.0f);
        EXPECT_GT(added.r + added.g + added.b, 0.1f) << "side " << i << ": the glow adds little light";
        EXPECT_LT(HueDistance(added, colour), 20.0f)
            << "side " << i << ": the glow adds (" << added.r << ", " << added.g << ", " << added.b << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneFramesTest, ::testing::Values(Size{1080, 1920}, Size{1536, 2048}),
                         [](const auto& info) { return Format("{0}x{1}", info.param.width, info.param.height); });
