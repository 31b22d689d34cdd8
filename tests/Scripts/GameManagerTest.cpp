#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/GameManager.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {
// A boot scene of the two managers and a stand-in "GameScene" that records when it loads.
struct GameManagerFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    std::vector<double> sceneLoads;
    DataManager* data = nullptr;
    GameManager* game = nullptr;

    void SetUp() override {
        SceneManager::Register("GameScene", [this] { sceneLoads.push_back(Time::timeAsDouble()); });
        GameObject* boot = GameObject::Create("Managers");
        data = boot->AddComponent<DataManager>();
        game = boot->AddComponent<GameManager>();
        game->gameEnvironmentType = E_GameEnvironmentType::Development;
    }
    void TearDown() override { Log::SetFilter(LogFilter::Everything); }

    void Boot() { ASSERT_TRUE(app.AdvanceUntil([this] { return !sceneLoads.empty(); }, 5.0)); }
};
}  // namespace

TEST_F(GameManagerFixture, BootLoadsTheDataThenTheGameSceneHalfASecondAfterTheCredentials) {
    LogCapture log;
    Boot();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_FALSE(Application::ScreenSleepAllowed());
    EXPECT_TRUE(game->gameObject().persistent());
    EXPECT_FALSE(data->cvsReader->levelsData.empty());
    EXPECT_EQ(data->playerProgress->CurrentLevel(), 1);
    EXPECT_FALSE(data->levelsData->currentLevelData.flasks.empty());
    EXPECT_GT(data->levelsData->totalFlasksNeededToCompleteGame, 0);

    // The credentials step ends with the red line; the scene loads 0.5 s (and a frame's end) later.
    const auto lines = log.Entries();
    ASSERT_TRUE(log.Contains("NO ACCESS TOKEN"));
    EXPECT_GE(sceneLoads[0], 0.5);
    EXPECT_LT(sceneLoads[0], 1.0);
    EXPECT_EQ(sceneLoads.size(), 1u);
}

TEST_F(GameManagerFixture, ProductionPassesExceptionsOnly) {
    game->gameEnvironmentType = E_GameEnvironmentType::Production;
    LogCapture log;
    Boot();
    EXPECT_EQ(log.Count(LogType::Info), 0u);
}

TEST_F(GameManagerFixture, LevelCompletedSavesProgressDropsTheStateAndTimesTheResult) {
    Boot();
    data->levelsData->SaveLevelStatus();
    ASSERT_TRUE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    int results = 0, sounds = 0;
    auto a = GameManager::OnResultScreen.Add([&] { ++results; });
    auto b = GameManager::OnLevelCompletedSound.Add([&] { ++sounds; });
    game->touchIsEnabledForLevelElements = true;

    game->LevelCompleted();
    EXPECT_EQ(data->playerProgress->CurrentLevel(), 2);
    EXPECT_NE(SaveLoadManager::LoadFile("playerProgress", "Data").find("\"currentLevel\":2"), std::string::npos);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_FALSE(game->touchIsEnabledForLevelElements);

    app.AdvanceFrames(101);
    EXPECT_EQ(results, 0);
    app.AdvanceFrames(1);  // 1.7 s
    EXPECT_EQ(results, 1);
    app.AdvanceFrames(23);
    EXPECT_EQ(sounds, 0);
    app.AdvanceFrames(1);  // 0.4 s later
    EXPECT_EQ(sounds, 1);
}

TEST_F(GameManagerFixture, ASecondWinReplacesTheRunningResultRoutine) {
    Boot();
    int results = 0;
    auto a = GameManager::OnResultScreen.Add([&] { ++results; });
    game->LevelCompleted();
    app.AdvanceSeconds(1.0);
    game->LevelCompleted();
    app.AdvanceSeconds(1.0);
    EXPECT_EQ(results, 0);
    app.AdvanceSeconds(0.75);
    EXPECT_EQ(results, 1);
}

TEST_F(GameManagerFixture, GoToNextLevelTwiceStartsOneLevelStartRoutine) {
    Boot();
    game->LevelCompleted();
    int leaves = 0;
    auto a = GameManager::OnLeaveLevel.Add([&] { ++leaves; });
    game->GoToNextLevel(true);
    game->GoToNextLevel(true);
    EXPECT_TRUE(game->startLevelCoroutine.IsRunning());
    app.AdvanceSeconds(0.95);
    EXPECT_EQ(sceneLoads.size(), 1u);
    ASSERT_TRUE(app.AdvanceUntil([this] { return sceneLoads.size() > 1; }, 1.0));
    app.AdvanceSeconds(1.5);
    EXPECT_EQ(sceneLoads.size(), 2u);
    EXPECT_GE(sceneLoads[1] - sceneLoads[0], 1.0 - 1e-6);
    EXPECT_EQ(leaves, 2);
    EXPECT_FALSE(data->levelsData->currentLevelData.mustShowSkipButton);
    EXPECT_FALSE(data->levelsData->currentLevelData.flasks.empty());
}

TEST_F(GameManagerFixture, TheLevelStartRoutineSetsTheSkipFlagItWasGiven) {
    Boot();
    bool done = false;
    Routines::Start([](GameManager* g, bool* flag) -> Routine {
        co_await g->C_StartLevelCoroutine(true);
        *flag = true;
    }(game, &done));
    ASSERT_TRUE(app.AdvanceUntil([&] { return done; }, 2.0));
    EXPECT_TRUE(data->levelsData->currentLevelData.mustShowSkipButton);
}
