// The retained frame: a frame drawn from the last one, with only what changed redrawn, has the
// same pixels as the frame drawn whole. The game's level is drawn every frame on two software
// surfaces, one redrawing what changed and one drawing everything, through a table of changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/DrawList.h"
#include "Platform/Graphics/FrameLayer.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Host/FrameRenderer.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/UI/Label.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Support/AutoplaySolver.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

// Two surfaces drawn from the same frames: one through its frame layer, one whole.
struct FrameLayerPair {
    std::unique_ptr<SoftwareRenderBackend> retained, whole;

    FrameLayerPair(int width, int height)
        : retained(std::make_unique<SoftwareRenderBackend>(width, height, 2)),
          whole(std::make_unique<SoftwareRenderBackend>(width, height, 2)) {}

    void Resize(int width, int height) {
        retained->Resize(width, height);
        whole->Resize(width, height);
    }

    // Draws the current state on both; the first differing pixel, or an empty string.
    std::string DrawAndCompare() {
        FrameRenderer::DrawFrame(*retained);
        FrameLayer::SetEnabled(false);
        FrameRenderer::DrawFrame(*whole);
        FrameLayer::SetEnabled(true);
        const std::uint32_t* a = retained->Pixels();
        const std::uint32_t* b = whole->Pixels();
        const int width = retained->Width();
        for (int i = 0; i < width * retained->Height(); ++i) {
            if (a[i] != b[i]) return Format("pixel ({0}, {1}): {2} against {3}", i % width, i / width, a[i], b[i]);
        }
        return {};
    }
};

struct FrameLayerTest : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    int width = 270, height = 480;

    void SetUp() override {
        FrameLayer::SetEnabled(true);
        SaveLoadManager::SaveFile("{\"currentLevel\":3,\"undoAmount\":2,\"newFlaskAmount\":1}", "playerProgress", "Data");
        app.SetBackend(std::make_unique<HeadlessPresentation>(width, height, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(app.AdvanceUntil([] { return LevelController::Instance && !LevelController::Instance->levelFlasks.empty(); }, 5.0));
        app.AdvanceSeconds(2.0);  // the flasks have landed
    }
};

TEST_F(FrameLayerTest, AFrameDrawnFromTheLastEqualsOneDrawnWholeThroughEveryChange) {
    FrameLayerPair pair(width, height);
    AutoplayDriver* driver = nullptr;
    struct Step {
        std::string name;
        std::function<void()> change;
        int frames;
    };
    const std::vector<Step> steps = {
        {"at rest: the stars pulse, the bubbles rise", [] {}, 40},
        {"lifts and pours by autoplay",
         [&] {
             GameObject* object = GameObject::Create("Autoplay");
             driver = object->AddComponent<AutoplayDriver>();
             driver->solver = TestSupport::SolveForAutoplay;
         },
         240},
        {"the level title's text changes",
         [] { MainGameCanvasManager::Instance->currentLevelTitleText->SetText("Level 99"); }, 4},
        {"a resize",
         [&] {
             width = 300;
             height = 420;
             app.SetBackend(std::make_unique<HeadlessPresentation>(width, height, HeadlessRenderer::Null));
             pair.Resize(width, height);
         },
         20},
    };
    int partial = 0;
    for (const Step& step : steps) {
        step.change();
        for (int frame = 0; frame < step.frames; ++frame) {
            app.AdvanceFrames(1);
            const std::string difference = pair.DrawAndCompare();
            ASSERT_EQ(difference, "") << step.name << ", frame " << frame;
            if (!FrameLayer::For(*pair.retained)->lastFrame().whole) ++partial;
        }
    }
    // Most frames were drawn from the last one, not whole.
    EXPECT_GT(partial, 200);
}

TEST_F(FrameLayerTest, AtRestOnlyTheMovingSparksAndBubblesAreRedrawn) {
    FrameLayerPair pair(width, height);
    int largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        app.AdvanceFrames(1);
        FrameRenderer::DrawFrame(*pair.retained);
        if (frame < 2) continue;  // the first frame is whole
        const FrameLayer::FrameReport& report = FrameLayer::For(*pair.retained)->lastFrame();
        ASSERT_FALSE(report.whole) << "frame " << frame;
        largest = std::max(largest, report.pixels);
    }
    EXPECT_LT(largest, width * height / 4) << "at rest, a frame redraws a quarter of the screen or more";
}

// A texture changed while the frame records, after part of the frame drew from it: that part
// keeps the texels it was drawn with (the frame is not replayed after the change).
TEST(FrameLayerTextureTest, ATextureChangedMidFrameKeepsWhatWasDrawnBeforeTheChange) {
    const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    SoftwareRenderBackend backend(8, 4, 1);
    const TextureId texture = backend.CreateTexture(1, 1, red, false);
    const Rgba8 white{255, 255, 255, 255};
    auto quad = [&](float x) {
        return std::vector<RenderVertex>{{x, 0, white, 0, 0}, {x + 4, 0, white, 1, 0}, {x + 4, 4, white, 1, 1}, {x, 4, white, 0, 1}};
    };
    for (int frame = 0; frame < 3; ++frame) {
        backend.UpdateTexture(texture, 0, 0, 1, 1, red);
        FrameLayer* layer = FrameLayer::For(backend);
        ASSERT_TRUE(layer);
        {
            DrawList list(backend);
            layer->Begin(list, {0, 0, 0, 255}, true);
            list.Polygon(texture, BlendMode::Alpha, quad(0).data(), 4);
            backend.UpdateTexture(texture, 0, 0, 1, 1, blue);
            list.Polygon(texture, BlendMode::Alpha, quad(4).data(), 4);
            layer->Compose();
        }
        backend.EndFrame();
        layer->Ended();
        EXPECT_EQ(backend.PixelAt(1, 1).r, 255) << "frame " << frame;
        EXPECT_EQ(backend.PixelAt(1, 1).b, 0) << "frame " << frame;
        EXPECT_EQ(backend.PixelAt(5, 1).b, 255) << "frame " << frame;
        EXPECT_EQ(backend.PixelAt(5, 1).r, 0) << "frame " << frame;
    }
}

}  // namespace
