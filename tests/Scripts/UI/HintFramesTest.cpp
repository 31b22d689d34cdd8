// The hint and the dead-end notice drawn by the software renderer over the real game at a phone's
// size, and the hint button's place on a phone, a tablet and a landscape window: inside the window,
// clear of the title, the gear, the item buttons, the notice and every flask. With
// DECANT_FRAMES_DIR set the frames are written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Core/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Flask.h"
#include "Scripts/Scriptables/LevelData.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIHintController.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UISettingsPanel.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Support/OverlayGame.h"
#include "Support/ScreenBox.h"
#include "Support/SoftwareFrame.h"

using namespace Platform;
using TestSupport::OverlayGame;
using TestSupport::ScreenBox;
using TestSupport::ScreenBoxOf;
using C = E_FillColor;

namespace {

// Three full flasks of three colours: no pour is possible.
void SeedStuckBoard(int p_level) {
    std::vector<FlaskData> board;
    for (const auto& fill : std::vector<std::vector<E_FillColor>>{{C::red, C::pink, C::yellow, C::red},
                                                                 {C::pink, C::yellow, C::red, C::pink},
                                                                 {C::yellow, C::red, C::pink, C::yellow}}) {
        board.emplace_back(fill);
    }
    LevelData level(board, {LevelStateRecordData(board, 0)});
    level.levelIndex = p_level;
    SaveLoadManager::SaveFile(level.ToJson(), std::string(LevelsDataScriptable::LEVEL_STATUS_FILE_NAME), "Data");
}

void Draw(OverlayGame& p_game, int p_width, int p_height, const std::string& p_name) {
    DrawSoftwareFrame(p_game.app, p_width, p_height, p_name);
}

}  // namespace

TEST(HintFrames, TheButtonStandsClearOfEverythingOnAPhoneATabletAndALandscapeWindow) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1080, 1920}, {1536, 2048}, {1920, 1080}}) {
        SCOPED_TRACE(Format("{0}x{1}", width, height));
        OverlayGame game{width, height};
        OverlayGame::SeedProgress(12, 3, 0);
        game.Boot();
        MainGameCanvasManager& canvas = OverlayGame::Canvas();
        UIHintController& hint = *UIHintController::Instance;
        ASSERT_TRUE(hint.buttonAnim->IsShown());
        const ScreenBox button = ScreenBoxOf(*hint.hintButton);
        const ScreenBox badge = ScreenBoxOf(*hint.badgeFace);
        EXPECT_GE(button.xMin, 0.0f);
        EXPECT_LE(button.yMax, static_cast<float>(height));
        UITopPanelController& panel = *canvas.topBarController;
        for (const Component* element : {static_cast<const Component*>(canvas.currentLevelTitleanim.get()),
                                         static_cast<const Component*>(UISettingsPanel::Instance->gearButton.get()),
                                         static_cast<const Component*>(panel.restartLevelButtonElement.get()),
                                         static_cast<const Component*>(panel.undoLevelButtonElement.get()),
                                         static_cast<const Component*>(panel.newFlaksLevelButtonElement.get()),
                                         static_cast<const Component*>(hint.noticeLabel.get())}) {
            EXPECT_FALSE(button.Overlaps(ScreenBoxOf(*element))) << element->name();
            EXPECT_FALSE(badge.Overlaps(ScreenBoxOf(*element))) << element->name();
        }
        const ScreenBox notice = ScreenBoxOf(*hint.noticeLabel);
        for (const Component* element : {static_cast<const Component*>(panel.restartLevelButtonElement.get()),
                                         static_cast<const Component*>(panel.undoLevelButtonElement.get()),
                                         static_cast<const Component*>(panel.newFlaksLevelButtonElement.get())}) {
            EXPECT_FALSE(notice.Overlaps(ScreenBoxOf(*element))) << "notice and " << element->name();
        }
        const Camera* camera = Camera::main();
        for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
            const Vec3 top = camera->WorldToScreenPoint(flask->transform().TransformPoint({0.2f, 0.15f, 0}));
            EXPECT_GT(badge.yMin, top.y) << "the button stands above every flask";
        }
    }
}

TEST(HintFrames, AHintAndADeadEndNotice) {
    constexpr int kWidth = 1080, kHeight = 1920;
    {
        OverlayGame game{kWidth, kHeight};
        OverlayGame::SeedProgress(12, 3, 0);
        game.Boot();
        game.Tap(*UIHintController::Instance->hintButton);
        ASSERT_TRUE(UIHintController::Instance->HintShowing());
        game.app.AdvanceSeconds(0.45);  // the hand has faded in at the source
        Draw(game, kWidth, kHeight, "hint-source");
        game.app.AdvanceSeconds(0.8);  // and glided to the receiver
        Draw(game, kWidth, kHeight, "hint-receiver");
    }
    {
        OverlayGame game{kWidth, kHeight};
        OverlayGame::SeedProgress(4, 3, 0);
        SeedStuckBoard(4);
        game.Boot();
        game.app.AdvanceSeconds(0.5);  // the notice has faded in
        ASSERT_TRUE(UIHintController::Instance->NoticeShowing());
        Draw(game, kWidth, kHeight, "dead-end");
    }
}

// The notice sits halfway between the title's letters and the item buttons' badges, and follows
// them when they move: it is laid out from their rectangles, not from fixed distances.
TEST(HintFrames, TheNoticeIsLaidOutBetweenTheTitlesLettersAndTheBadges) {
    OverlayGame game{1080, 1920};
    OverlayGame::SeedProgress(4, 3, 0);
    SeedStuckBoard(4);
    game.Boot();
    game.app.AdvanceSeconds(1.0);  // the title and the buttons have come in
    UIHintController& hint = *UIHintController::Instance;
    ASSERT_TRUE(hint.NoticeShowing());
    const UI::Label& title = *OverlayGame::Canvas().currentLevelTitleText;
    auto lettersBottom = [&] {
        return title.GetComponent<UI::RectTransform>()->LocalToScreen().Apply({0, title.LettersRect().yMin()}).y;
    };
    auto badgesTop = [&] {
        float top = 0;
        for (const auto& badge : hint.badgesBelow) top = std::max(top, ScreenBoxOf(*badge).yMax);
        return top;
    };
    auto noticeMiddle = [&] {
        const ScreenBox box = ScreenBoxOf(*hint.noticeLabel);
        return (box.yMin + box.yMax) * 0.5f;
    };
    ASSERT_EQ(hint.badgesBelow.size(), 2u);  // undo and extra flask; restart has no count
    EXPECT_GT(lettersBottom(), badgesTop());
    EXPECT_NEAR(noticeMiddle(), (lettersBottom() + badgesTop()) * 0.5f, 0.5f);

    // The buttons move 40 units down: the notice follows halfway.
    UI::RectTransform& panel = *OverlayGame::Canvas().topBarController->GetComponent<UI::RectTransform>();
    const float before = noticeMiddle();
    panel.SetAnchoredPosition(panel.anchoredPosition() + Vec2{0, -40});
    hint.LayOutNotice();
    EXPECT_NEAR(noticeMiddle(), (lettersBottom() + badgesTop()) * 0.5f, 0.5f);
    EXPECT_LT(noticeMiddle(), before - 10.0f);
}
