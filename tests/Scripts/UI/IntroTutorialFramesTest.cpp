// Frames of the intro tutorial drawn by the software renderer at a phone's and a tablet's size:
// level 1 with the hand under the left flask, and level 2 with a flask lifted and its markers.
// The checks read pixels that show a fault at a glance; with DECANT_FRAMES_DIR set the frames
// are also written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Art/TutorialMarkerArt.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/SoftwareFrame.h"

using namespace Platform;

namespace {

struct Size {
    int width, height;
};

class IntroTutorialFramesTest : public ::testing::TestWithParam<Size> {
protected:
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};

    void Boot(int p_level) {
        SaveLoadManager::SaveFile(Format("{\"currentLevel\":{0},\"undoAmount\":2,\"newFlaskAmount\":1}", p_level),
                                  "playerProgress", "Data");
        app.SetBackend(std::make_unique<HeadlessPresentation>(GetParam().width, GetParam().height, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(app.AdvanceUntil(
            [] { return LevelController::Instance && !LevelController::Instance->levelFlasks.empty(); }, 5.0));
        app.AdvanceSeconds(2.0);
    }

    void Draw(const std::string& p_name) {
        DrawSoftwareFrame(app, GetParam().width, GetParam().height, p_name, &_pixels);
    }

    Color PixelAt(Vec3 p_world) const {
        const Vec2 p = Camera::main()->View().WorldToPixel(p_world.xy());
        return PixelAtScreen(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Pixel rows from the top.
    Color PixelAtScreen(int p_x, int p_y) const {
        const int x = std::clamp(p_x, 0, GetParam().width - 1);
        const int y = std::clamp(p_y, 0, GetParam().height - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(GetParam().width) + x) * 4;
        return Color::FromBytes(_pixels[i], _pixels[i + 1], _pixels[i + 2]);
    }

    static IntroTutorial3dElements& Elements() { return *LevelController::Instance->introTutorial->tutorial3dElements; }

private:
    std::vector<std::uint8_t> _pixels;
};

}  // namespace

TEST_P(IntroTutorialFramesTest, Level1ShowsTheHandBelowTheLeftFlaskAndTheLineAboveTheFlasks) {
    Boot(1);
    Draw("tutorial-level1");
    // Just below the fingertip, the finger is white.
    const Vec3 fingertip = Elements().handObject->transform().position();
    const Color finger = PixelAt(fingertip + Vec3{0, -0.12f, 0});
    EXPECT_GT(std::min({finger.r, finger.g, finger.b}), 0.85f);
    // The instruction line's rectangle lies above the flasks' mouths (lifted ones included).
    const UI::RectTransform* line = LevelController::Instance->introTutorial->instructionsHolder->GetComponent<UI::RectTransform>();
    const float lineBottom = line->LocalToScreen().Apply({0, line->rect().y}).y;
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        const Vec3 liftedMouth = flask->transform().TransformPoint({0, 0.15f, 0});
        EXPECT_GT(lineBottom, Camera::main()->WorldToScreenPoint(liftedMouth).y);
    }
}

TEST_P(IntroTutorialFramesTest, Level2ShowsAGreenCheckOrARedCrossOverEveryOtherFlask) {
    Boot(2);
    Input::SimulateTap(*LevelController::Instance->ScreenPointOfFlask(0));
    app.AdvanceSeconds(0.4);
    Draw("tutorial-level2-markers");
    int seen = 0;
    for (const auto* pool : {&Elements().checkPool, &Elements().crossPool}) {
        const bool check = pool == &Elements().checkPool;
        ASSERT_TRUE(pool->has_value());
        for (const Handle<GameObject>& marker : **pool) {
            if (!marker->activeSelf()) continue;
            ++seen;
            // The badge's face below its glyph.
            const float belowGlyph = -0.25f * TutorialMarkerArt::kDiameter / 0.84f;
            const Color face = PixelAt(marker->transform().TransformPoint({0, belowGlyph, 0}));
            if (check) {
                EXPECT_GT(face.g, face.r + 0.2f);
            } else {
                EXPECT_GT(face.r, face.g + 0.3f);
            }
        }
    }
    EXPECT_EQ(seen, 3);
}

INSTANTIATE_TEST_SUITE_P(Screens, IntroTutorialFramesTest, ::testing::Values(Size{1080, 1920}, Size{1536, 2048}),
                         [](const auto& info) { return Format("{0}x{1}", info.param.width, info.param.height); });
