// The colour marks and the settings panel drawn by the software renderer over the real game at a
// phone's size: a level with marks on every visible part, the same level mid-pour (the stream's
// mark), and the open settings panel. The checks: the gear stands inside the window clear of the
// title, the item buttons and the flasks. With DECANT_FRAMES_DIR set the frames are written there
// as PNGs to be looked at.
#include <gtest/gtest.h>


#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Button.h"
#include "Scripts/Flask.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UISettingsPanel.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Support/OverlayGame.h"
#include "Support/SoftwareFrame.h"
#include "Support/ScreenBox.h"

using namespace Platform;
using TestSupport::OverlayGame;
using TestSupport::ScreenBox;
using TestSupport::ScreenBoxOf;

namespace {

class ColourMarksFramesTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1080, kHeight = 1920;
    OverlayGame game{kWidth, kHeight};

    void Draw(const std::string& p_name) {
        DrawSoftwareFrame(game.app, kWidth, kHeight, p_name);
    }
};

}  // namespace

TEST_F(ColourMarksFramesTest, MarksOnALevelAndAPourAndTheSettingsPanel) {
    OverlayGame::SeedProgress(12, 3, 0);
    game.Boot();
    MainGameCanvasManager& canvas = OverlayGame::Canvas();
    UISettingsPanel& settings = *UISettingsPanel::Instance;
    const ScreenBox gear = ScreenBoxOf(*settings.gearButton);
    EXPECT_GE(gear.xMin, 0.0f);
    EXPECT_LE(gear.xMax, static_cast<float>(kWidth));
    EXPECT_LE(gear.yMax, static_cast<float>(kHeight));
    UITopPanelController& panel = *canvas.topBarController;
    for (const Component* element : {static_cast<const Component*>(canvas.currentLevelTitleanim.get()),
                                     static_cast<const Component*>(panel.restartLevelButtonElement.get()),
                                     static_cast<const Component*>(panel.undoLevelButtonElement.get()),
                                     static_cast<const Component*>(panel.newFlaksLevelButtonElement.get())}) {
        EXPECT_FALSE(gear.Overlaps(ScreenBoxOf(*element))) << element->name();
    }
    const Camera* camera = Camera::main();
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        const Vec3 top = camera->WorldToScreenPoint(flask->transform().TransformPoint({0.2f, 0.15f, 0}));
        EXPECT_GT(gear.yMin, top.y) << "the gear stands above every flask";
    }
    Draw("colour-marks-level12");

    std::vector<FlaskData> board;
    for (const auto& flask : OverlayGame::Level().flasks) board.push_back(*flask);
    const auto moves = TestSupport::SolveForAutoplay(board);
    ASSERT_TRUE(moves && !moves->empty());
    game.TapFlask(moves->front().from);
    game.TapFlask(moves->front().to);
    game.app.AdvanceSeconds(0.55);
    Draw("colour-marks-pour");
    game.app.AdvanceSeconds(2.5);

    game.Tap(*settings.gearButton);
    game.app.AdvanceSeconds(0.3);
    ASSERT_TRUE(settings.IsOpen());
    Draw("settings-panel");
}
