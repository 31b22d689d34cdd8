// The whole game on the virtual clock, booted from the real boot scene (managers and the game
// screen's overlay) over the scripted ad network, with helpers that play it as a player does:
// taps on flasks and on overlay buttons at their screen points, through the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/UI/RectTransform.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Support/AdsTestRig.h"
#include "Support/AutoplaySolver.h"
#include "Support/ScopedDataDirectory.h"

namespace TestSupport {

struct OverlayGame {
    ScopedDataDirectory dir;
    AdsTestRig ads;
    Platform::HeadlessApp app{60};

    explicit OverlayGame(int p_width = 1080, int p_height = 1920,
                         Platform::HeadlessRenderer p_renderer = Platform::HeadlessRenderer::Null) {
        app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(p_width, p_height, p_renderer));
    }

    // Starts the player at a level with the given stock (the progress file a player would have).
    static void SeedProgress(int p_level, int p_undo, int p_newFlask) {
        SaveLoadManager::SaveFile("{\"currentLevel\":" + std::to_string(p_level) + ",\"undoAmount\":" +
                                      std::to_string(p_undo) + ",\"newFlaskAmount\":" + std::to_string(p_newFlask) + "}",
                                  "playerProgress", "Data");
    }

    void Boot() {
        BootScene::Register();
        Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(WaitForLevel());
        // The boot has started the ad SDK: the network finishes its start-up, no ad loaded yet.
        ads.network().AnswerInitialized();
        app.AdvanceFrames(4);
    }
    void MakeRewardedReady() { ads.MakeRewardedReady(app); }
    // The rewarded ad that was asked for is shown, pays and closes.
    void WatchRewarded() { ads.PlayRewarded(app); }
    int RewardedShows() { return ads.network().CountOf("ShowRewardedAd"); }

    // A level scene stands ready: its flasks have come in and both touch switches are on.
    bool LevelReady() const {
        const LevelController* controller = LevelController::Instance;
        const MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
        return controller && GameManager::Instance && GameManager::Instance->touchIsEnabledForLevelElements &&
               !controller->_showLevelIntroAnimation.IsRunning() && canvas && canvas->CanvasInteractionEnabled();
    }
    bool WaitForLevel(double p_seconds = 6.0) {
        const bool ready = app.AdvanceUntil([this] { return LevelReady(); }, p_seconds);
        app.AdvanceSeconds(0.8);  // the title and buttons have come in
        return ready;
    }

    static DataManager& Data() { return *DataManager::Instance; }
    static LevelData& Level() { return Data().levelsData->currentLevelData; }
    static PlayerProgressSO& Progress() { return *Data().playerProgress; }
    static MainGameCanvasManager& Canvas() { return *MainGameCanvasManager::Instance; }

    void TapAt(Platform::Vec2 p_screen) {
        Platform::Input::SimulateTap(p_screen);
        app.AdvanceFrames(2);
    }
    void TapFlask(int p_index) {
        const std::optional<Platform::Vec2> point = LevelController::Instance->ScreenPointOfFlask(p_index);
        ASSERT_TRUE(point.has_value());
        TapAt(*point);
    }
    void Tap(const Platform::Component& p_element) {
        TapAt(p_element.GetComponent<Platform::UI::RectTransform>()->ScreenPosition());
    }

    // The board as it stands, for comparing before and after.
    static std::string Board() {
        std::string text;
        for (const auto& flask : Level().flasks) {
            for (E_FillColor c : flask->fill) text += std::to_string(static_cast<int>(c)) + ",";
            text += "|";
        }
        return text;
    }

    // Plays the first move of a solution of the board by two taps and lets the pour run out.
    void PlayOneMove() {
        std::vector<FlaskData> board;
        for (const auto& flask : Level().flasks) board.push_back(*flask);
        const auto moves = SolveForAutoplay(board);
        ASSERT_TRUE(moves && !moves->empty());
        TapFlask(moves->front().from);
        TapFlask(moves->front().to);
        app.AdvanceSeconds(2.5);
    }
};

}  // namespace TestSupport
