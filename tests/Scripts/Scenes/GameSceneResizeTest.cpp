// The game scene when its window changes shape during a level: from a phone's portrait to a
// window narrower than 9:16 and to a landscape one, with a pour under way and a flask lifted.
// The grid re-fits inside the view at once, the flasks keep their slots and state, the pour's
// stream stays on its flask, and the sky covers the whole frame. With DECANT_FRAMES_DIR set the
// frames are also written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Liquid.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scenes/GameScene.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

struct GameSceneResizeTest : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    int width = 1080, height = 1920;
    std::vector<std::uint8_t> pixels;


    void Boot(int p_level) {
        SaveLoadManager::SaveFile(Format("{\"currentLevel\":{0},\"undoAmount\":2,\"newFlaskAmount\":1}", p_level),
                                  "playerProgress", "Data");
        app.SetBackend(std::make_unique<HeadlessPresentation>(width, height, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(app.AdvanceUntil([] { return LevelController::Instance && !Level().levelFlasks.empty(); }, 5.0));
        app.AdvanceSeconds(2.0);
    }

    // The window takes a new size; the next frame is drawn (and kept) when p_draw.
    void Resize(int p_width, int p_height, bool p_draw, const std::string& p_name = "") {
        width = p_width;
        height = p_height;
        auto backend = std::make_unique<HeadlessPresentation>(width, height, p_draw ? HeadlessRenderer::Software
                                                                                    : HeadlessRenderer::Null);
        HeadlessPresentation* screen = backend.get();
        app.SetBackend(std::move(backend));
        app.AdvanceFrames(1);
        if (!p_draw) return;
        ASSERT_TRUE(screen->renderer()->ReadPixels(pixels));
        if (const char* out = std::getenv("DECANT_FRAMES_DIR")) {
            std::filesystem::create_directories(out);
            EXPECT_TRUE(screen->SavePng(std::filesystem::path(out) / Format("{0}-{1}x{2}.png", p_name, width, height)));
        }
    }

    static LevelController& Level() { return *LevelController::Instance; }
    static Flask* F(int i) { return Level().levelFlasks.at(static_cast<std::size_t>(i)).get(); }
    void Tap(int i) {
        Input::SimulateTap(*Level().ScreenPointOfFlask(i));
        app.AdvanceFrames(1);
    }

    // Every flask's glass lies inside the view, from side to side and between the margins.
    void ExpectFlasksInsideTheView() const {
        const float halfWidth = static_cast<float>(width) / static_cast<float>(height) * GameScene::kOrthographicSize;
        const float scale = Level().currentLevelScaleFactor;
        for (const Handle<Flask>& flask : Level().levelFlasks) {
            const Vec3 mouth = flask->transform().position();
            EXPECT_LE(std::abs(mouth.x) + 0.15f * scale, halfWidth + 1e-3f) << "at " << width << "x" << height;
            EXPECT_LE(mouth.y, Level().TopMarginWorldY() + 0.16f * scale);
            EXPECT_GE(mouth.y - scale, Level().BottomMarginWorldY() - 1e-3f);
        }
    }

    Color PixelAt(int p_x, int p_y) const {
        const std::size_t i = (static_cast<std::size_t>(p_y) * static_cast<std::size_t>(width) + p_x) * 4;
        return Color::FromBytes(pixels[i], pixels[i + 1], pixels[i + 2]);
    }
    // The sky's gradient at a pixel row (0 at the top), what every edge of the frame must show.
    Color SkyAt(int p_y) const {
        return Lerp(GameScene::kSkyBottom, GameScene::kSkyTop, 1.0f - (static_cast<float>(p_y) + 0.5f) / static_cast<float>(height));
    }
    static float Distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
    void ExpectSkyAtTheFramesEdges() const {
        const int w = width - 1, h = height - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {w, 0}, {0, h / 2}, {w, h / 2}, {w / 2, 0}, {0, h / 4}, {w, h / 4}}) {
            // The nearest of three neighbouring pixels, so a star on the very pixel does not count.
            float best = 9;
            for (int dy : {0, 3, 6}) best = std::min(best, Distance(PixelAt(x, std::min(h, y + dy)), SkyAt(std::min(h, y + dy))));
            EXPECT_LT(best, 0.06f) << "pixel " << x << "," << y << " of " << width << "x" << height;
        }
    }
};

}  // namespace

TEST_F(GameSceneResizeTest, AResizedWindowRefitsTheLevelAtOnceWithAPourUnderWayAndAFlaskLifted) {
    Boot(10);  // six flasks in one row, as wide as a phone allows
    ASSERT_EQ(Level().levelFlasks.size(), 6u);
    const float phoneScale = Level().currentLevelScaleFactor;
    const Vec3 phonePlace = Level().flasksPool->transform().position();
    Tap(0);
    Tap(3);  // flask 0's top part into the empty flask 3
    const Liquid* stream = F(0)->liquid.get();
    ASSERT_TRUE(app.AdvanceUntil([stream] { return stream->gameObject().activeSelf() && !stream->transform().parent(); }, 2.0));
    Tap(1);
    app.AdvanceSeconds(0.25);  // flask 1 is up; flask 0 still pours (0.45 s for one part)
    ASSERT_EQ(Level().currentSelectedFlask, F(1));
    ASSERT_TRUE(stream->gameObject().activeSelf());
    const Transform& pool = Level().flasksPool->transform();
    const Vec3 streamInGrid = pool.InverseTransformPoint(stream->transform().position());

    Resize(900, 1920, true, "resize-narrow");
    ExpectFlasksInsideTheView();
    ExpectSkyAtTheFramesEdges();
    // Only the grid moved: the pour's stream hangs where it did on its flask, the lifted flask is
    // still up and still the selection.
    const Vec3 streamNow = pool.InverseTransformPoint(stream->transform().position());
    EXPECT_NEAR(streamNow.x, streamInGrid.x, 2e-3f);
    EXPECT_NEAR(streamNow.y, streamInGrid.y, 2e-3f);
    EXPECT_EQ(Level().currentSelectedFlask, F(1));
    EXPECT_NEAR(F(1)->transform().localPosition().y, F(1)->referencePosition.y + 0.15f, 1e-4f);

    Resize(1920, 1080, true, "resize-landscape");
    ExpectFlasksInsideTheView();
    ExpectSkyAtTheFramesEdges();

    // The pour ends on its slot in the new grid, its liquid in flask 3.
    app.AdvanceSeconds(1.5);
    EXPECT_FALSE(F(0)->isPouringWater);
    EXPECT_EQ(F(0)->transform().localPosition().xy(), F(0)->referencePosition);
    EXPECT_EQ(F(3)->flaskData->FilledAmount(), 1);

    // Back to the phone: the grid the level was laid out with.
    Resize(1080, 1920, false);
    EXPECT_FLOAT_EQ(Level().currentLevelScaleFactor, phoneScale);
    EXPECT_EQ(pool.position(), phonePlace);
}
