// A player's first twelve levels, by injected taps only: the flasks, the item buttons and the
// result screen's button are tapped at their screen points through the frame loop. Levels 1 and
// 2 run their tutorials; on the way one undo (from stock), one extra flask (paid by a rewarded ad
// of the scripted network, the stock being empty) and one restart are used.
#include <gtest/gtest.h>

#include "Platform/Core/Log.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Flask.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Support/LogCapture.h"
#include "Support/OverlayGame.h"

using namespace Platform;
using TestSupport::OverlayGame;

namespace {

bool BoardIsStill() {
    for (const Handle<Flask>& flask : LevelController::Instance->levelFlasks) {
        if (!flask) continue;
        const Collider2D* collider = flask->flaskCollider.get();
        if (flask->isPouringWater || flask->beingPoured || (collider && !collider->enabled()) ||
            Tweens::IsTweening(flask->ReturnToPosYTweenId())) {
            return false;
        }
    }
    return true;
}

// Taps a solution of the board as it stands, one move at a time, until the level is won.
void PlayToWin(OverlayGame& p_game) {
    LevelsDataScriptable& levels = *OverlayGame::Data().levelsData;
    for (int attempt = 0; attempt < 4 && !levels.LevelCompleted(); ++attempt) {
        std::vector<FlaskData> board;
        for (const auto& flask : levels.currentLevelData.flasks) board.push_back(*flask);
        const auto moves = TestSupport::SolveForAutoplay(board);
        ASSERT_TRUE(moves.has_value());
        for (const AutoplayDriver::Move& move : *moves) {
            ASSERT_TRUE(p_game.app.AdvanceUntil(BoardIsStill, 10.0));
            p_game.TapFlask(move.from);
            p_game.TapFlask(move.to);
            if (levels.LevelCompleted()) return;
        }
        p_game.app.AdvanceUntil(BoardIsStill, 10.0);
    }
}

void TapWhenShown(OverlayGame& p_game, const UIElementAnimation& p_element) {
    ASSERT_TRUE(p_game.app.AdvanceUntil(
        [&] { return p_element.IsShown() && !Tweens::IsTweening(p_element.AppearTweenId()) && OverlayGame::Canvas().CanvasInteractionEnabled(); },
        10.0));
    p_game.Tap(p_element);
}

}  // namespace

TEST(OverlayEndToEnd, LevelsOneToTwelveByTapsWithAnUndoAnExtraFlaskAndARestart) {
    OverlayGame game;
    OverlayGame::SeedProgress(1, 9, 0);
    game.Boot();
    LogCapture log;
    UITopPanelController& panel = *OverlayGame::Canvas().topBarController;
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(OverlayGame::Progress().CurrentLevel(), level);
        if (level == 4) {
            const std::string start = OverlayGame::Board();
            game.PlayOneMove();
            game.MakeRewardedReady();
            TapWhenShown(game, *panel.undoButtonAnim);
            game.app.AdvanceSeconds(0.5);
            EXPECT_EQ(OverlayGame::Board(), start);
            EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 8);
        }
        if (level == 6) {
            const std::size_t flasks = OverlayGame::Level().flasks.size();
            game.MakeRewardedReady();
            TapWhenShown(game, *panel.newFlaskAnim);
            game.WatchRewarded();
            game.app.AdvanceSeconds(0.6);
            EXPECT_EQ(OverlayGame::Level().flasks.size(), flasks + 1);
            EXPECT_EQ(LevelController::Instance->levelFlasks.size(), flasks + 1);
        }
        if (level == 8) {
            game.PlayOneMove();
            TapWhenShown(game, *panel.restartButtonAnim);
            ASSERT_TRUE(game.WaitForLevel());
            EXPECT_TRUE(OverlayGame::Level().mustShowSkipButton);
            EXPECT_EQ(OverlayGame::Level().recordData.size(), 1u);
        }
        PlayToWin(game);
        ASSERT_TRUE(OverlayGame::Data().levelsData->LevelCompleted());
        TapWhenShown(game, *OverlayGame::Canvas().resultScreen->nextLevelButtonAnimation);
        ASSERT_TRUE(game.WaitForLevel());
    }
    EXPECT_EQ(game.RewardedShows(), 1);
    EXPECT_NE(SaveLoadManager::LoadFile("playerProgress", "Data").find("\"currentLevel\":13"), std::string::npos);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Lines(LogType::Error).empty() ? "" : log.Lines(LogType::Error)[0]);
}
