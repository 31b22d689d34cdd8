#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Flask.h"
#include "Scripts/GameManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Pools/PoolTypes/FlaskPool.h"
#include "Scripts/Scenes/GameScene.h"
#include "Platform/Runtime/Transform.h"
#include "Support/LogCapture.h"
#include "Support/ReadOnlyDirectory.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {
// A boot scene of the two managers and "GameScene", recording when it loads. Its sounds go to a
// mixer of the test's own, where nothing plays them on: each effect stays one voice.
struct GameManagerFixture : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    AudioMixer mixer;  // outlives the app, whose teardown stops the sources playing into it
    HeadlessApp app{60};
    std::vector<double> sceneLoads;
    DataManager* data = nullptr;
    GameManager* game = nullptr;

    void SetUp() override {
        SceneManager::Register("GameScene", [this] {
            GameScene::Build();
            AudioManager::Instance->sfxSource->SetMixer(&mixer);
            sceneLoads.push_back(Time::timeAsDouble());
        });
        GameObject* boot = GameObject::Create("Managers");
        data = boot->AddComponent<DataManager>();
        game = boot->AddComponent<GameManager>();
        game->gameEnvironmentType = E_GameEnvironmentType::Development;
    }
    void TearDown() override { Log::SetFilter(LogFilter::Everything); }

    void Boot() { ASSERT_TRUE(app.AdvanceUntil([this] { return !sceneLoads.empty(); }, 5.0)); }
    // The level's flasks have dropped in and stand still.
    void BootAndSettle() {
        Boot();
        app.AdvanceSeconds(2.0);
    }
    float PoolScale() const { return LevelController::Instance->flasksPool->transform().localScale().x; }
    // The result gathering has begun: the pool leaves the level's scale for 1.
    bool ResultAnimStarted(float levelScale) const { return PoolScale() != levelScale; }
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

namespace {
// Writes one line of each kind; the kinds that reached the log, in order.
std::vector<LogType> KindsThatPassTheFilter() {
    LogCapture log;
    Log::Info("[Test] an info line");
    Log::Warning("[Test] a warning");
    Log::Error("[Test] an error");
    // An exception thrown where the game catches and logs it: a handler of an event.
    Event<> raised;
    const EventSubscription thrower = raised.Add([] { throw std::runtime_error("[Test] a thrown error"); });
    raised.Raise();
    std::vector<LogType> passed;
    for (const LogEntry& entry : log.Entries())
        if (entry.text.find("[Test]") != std::string::npos) passed.push_back(entry.type);
    return passed;
}
}  // namespace

TEST_F(GameManagerFixture, ProductionPassesExceptionsOnly) {
    game->gameEnvironmentType = E_GameEnvironmentType::Production;
    LogCapture log;
    Boot();
    EXPECT_EQ(log.Count(LogType::Info), 0u);
    EXPECT_EQ(KindsThatPassTheFilter(), std::vector<LogType>{LogType::Exception});
}

TEST_F(GameManagerFixture, DevelopmentPassesEverything) {
    Boot();
    EXPECT_EQ(KindsThatPassTheFilter(),
              (std::vector<LogType>{LogType::Info, LogType::Warning, LogType::Error, LogType::Exception}));
}

TEST_F(GameManagerFixture, LevelCompletedSavesProgressDropsTheStateAndTimesTheResult) {
    BootAndSettle();
    data->levelsData->SaveLevelStatus();
    ASSERT_TRUE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    const float levelScale = PoolScale();
    ASSERT_NE(levelScale, 1.0f);
    const int voices = mixer.VoiceCount();  // the flasks' entrance sound is one
    game->touchIsEnabledForLevelElements = true;

    game->LevelCompleted();
    EXPECT_EQ(data->playerProgress->CurrentLevel(), 2);
    EXPECT_NE(SaveLoadManager::LoadFile("playerProgress", "Data").find("\"currentLevel\":2"), std::string::npos);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_FALSE(game->touchIsEnabledForLevelElements);

    app.AdvanceFrames(102);  // 1.7 s: the gathering tweens start, and take their first step next frame
    EXPECT_FALSE(ResultAnimStarted(levelScale));
    app.AdvanceFrames(1);
    EXPECT_TRUE(ResultAnimStarted(levelScale));
    app.AdvanceFrames(22);
    EXPECT_EQ(mixer.VoiceCount(), voices);
    app.AdvanceFrames(1);  // 0.4 s later: the level-completed sound
    EXPECT_EQ(mixer.VoiceCount(), voices + 1);
    app.AdvanceSeconds(1.0);
    EXPECT_FLOAT_EQ(PoolScale(), 1.0f);
    EXPECT_EQ(LevelController::Instance->flasksPool->transform().position().y, 0.0f);
}

TEST_F(GameManagerFixture, ASecondWinReplacesTheRunningResultRoutine) {
    BootAndSettle();
    const float levelScale = PoolScale();
    game->LevelCompleted();
    app.AdvanceSeconds(1.0);
    game->LevelCompleted();
    app.AdvanceSeconds(1.0);
    EXPECT_FALSE(ResultAnimStarted(levelScale));
    app.AdvanceSeconds(0.75);
    EXPECT_TRUE(ResultAnimStarted(levelScale));
}

TEST_F(GameManagerFixture, GoToNextLevelTwiceStartsOneLevelStartRoutine) {
    BootAndSettle();
    game->LevelCompleted();
    const std::vector<Handle<Flask>> flasks = LevelController::Instance->levelFlasks;
    game->GoToNextLevel(true);
    game->GoToNextLevel(true);
    EXPECT_TRUE(game->startLevelCoroutine.IsRunning());
    app.AdvanceSeconds(0.95);
    EXPECT_EQ(sceneLoads.size(), 1u);
    // The flasks have shrunk out of view before the scene is replaced.
    for (const Handle<Flask>& flask : flasks) EXPECT_LT(flask->PivotGrowth(), 0.01f);
    ASSERT_TRUE(app.AdvanceUntil([this] { return sceneLoads.size() > 1; }, 1.0));
    app.AdvanceSeconds(1.5);
    EXPECT_EQ(sceneLoads.size(), 2u);
    EXPECT_GE(sceneLoads[1] - sceneLoads[0], 1.0 - 1e-6);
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

// The board a level opens with is its own, whatever a win left on disk.
namespace {

// A winnable board that is no level's template: the colours of a state left by another level.
constexpr const char* kForeignBoard = R"("flasks":[{"fill":[3,4,3,4]},{"fill":[4,3,4,3]},{"fill":[0,0,0,0]}])";

std::string ForeignState(int p_levelIndex) {
    return std::string("{") + kForeignBoard + ",\"levelIndex\":" + std::to_string(p_levelIndex) + "}";
}

std::string Progress(int p_level) {
    return "{\"currentLevel\":" + std::to_string(p_level) + ",\"undoAmount\":9,\"newFlaskAmount\":3}";
}

void ExpectTheBoardOfLevel(const DataManager& p_data, int p_level) {
    ASSERT_EQ(p_data.playerProgress->CurrentLevel(), p_level);
    ASSERT_NE(LevelController::Instance, nullptr);
    const std::vector<FlaskData>& own = p_data.cvsReader->levelsData.at(static_cast<std::size_t>(p_level - 1)).flasksData;
    const auto& shown = LevelController::Instance->levelFlasks;
    ASSERT_EQ(shown.size(), own.size()) << "level " << p_level;
    for (std::size_t i = 0; i < own.size(); ++i) {
        ASSERT_TRUE(shown[i]);
        EXPECT_EQ(*shown[i]->flaskData, own[i]) << "level " << p_level << " flask " << i;
    }
    EXPECT_EQ(p_data.levelsData->currentLevelData.levelIndex, p_level);
}

struct LeftOnDisk {
    const char* name;
    std::string progress;  // empty: no file
    std::string state;     // empty: no file
    int level;             // the level the boot must open, from its template
    bool stateKeptAside;
};

void PrintTo(const LeftOnDisk& p_case, std::ostream* p_out) { *p_out << p_case.name; }

struct BootAfterAnInterruptedWin : GameManagerFixture, ::testing::WithParamInterface<LeftOnDisk> {};

}  // namespace

// A won or a skipped level: its state goes before the progress moves on, so a stop between the
// two never leaves this level's board saved beside the next level's progress.
TEST_F(GameManagerFixture, AWonOrSkippedLevelDropsItsStateBeforeTheProgressMovesOn) {
    BootAndSettle();
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"won", [this] { game->LevelCompleted(); }},
        {"skipped", [this] { game->CompleteSkippedLevel(false); }},
    };
    for (const auto& [name, end] : endings) {
        game->ToggleEnableTouchForLevelElements(true);  // each ending leaves a board in play
        data->levelsData->SaveLevelStatus();
        LogCapture log;
        end();
        const std::vector<std::string> lines = log.Lines(LogType::Info);
        const auto deleted = std::find(lines.begin(), lines.end(), "Deleted current level status");
        const auto saved = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Saving file") != std::string::npos && line.ends_with("/Data/playerProgress");
        });
        ASSERT_NE(deleted, lines.end()) << name;
        ASSERT_NE(saved, lines.end()) << name;
        EXPECT_LT(deleted, saved) << name;
    }
}

TEST_P(BootAfterAnInterruptedWin, OpensTheBoardOfThePlayersLevel) {
    const LeftOnDisk& c = GetParam();
    if (!c.progress.empty()) SaveLoadManager::SaveFile(c.progress, "playerProgress", "Data");
    if (!c.state.empty()) SaveLoadManager::SaveFile(c.state, "currentLevelStatus", "Data");
    BootAndSettle();
    ExpectTheBoardOfLevel(*data, c.level);
    EXPECT_EQ(SaveLoadManager::LoadFile("currentLevelStatus.corrupt", "Data"), c.stateKeptAside ? c.state : "");
}

INSTANTIATE_TEST_SUITE_P(
    GameManager, BootAfterAnInterruptedWin,
    ::testing::Values(
        // Stopped between the two saves of a win: the state of level 3 is gone, the progress not yet moved.
        LeftOnDisk{"StoppedBetweenTheWinsSaves", Progress(3), "", 3, false},
        // As an older build's order left it: the progress moved to 4, level 3's state still there.
        LeftOnDisk{"StoppedBetweenTheSavesOfTheOlderOrder", Progress(4), ForeignState(3), 4, true},
        // The progress file is damaged, so the player starts again at level 1; level 7's state stays aside.
        LeftOnDisk{"ACorruptProgressFile", "{\"currentLevel\":", ForeignState(7), 1, true}),
    [](const ::testing::TestParamInfo<LeftOnDisk>& p_info) { return std::string(p_info.param.name); });

// A win whose deletion of the level state fails leaves the won board on disk; the next level
// must not take it.
TEST_F(GameManagerFixture, AWinWhoseStateCouldNotBeDeletedOpensTheNextLevelsOwnBoard) {
    BootAndSettle();
    game->LevelCompleted();
    data->levelsData->SaveLevelStatus();  // as if the deletion had failed
    const int loads = static_cast<int>(sceneLoads.size());
    game->GoToNextLevel(false);
    ASSERT_TRUE(app.AdvanceUntil([&] { return static_cast<int>(sceneLoads.size()) > loads; }, 3.0));
    app.AdvanceSeconds(1.0);
    ExpectTheBoardOfLevel(*data, 2);
    EXPECT_TRUE(SaveLoadManager::FileExists("currentLevelStatus.corrupt", "Data"));
}

TEST_F(GameManagerFixture, AWinInAReadOnlyDataDirectoryOpensTheNextLevelsOwnBoard) {
    LogCapture log;
    BootAndSettle();
    data->levelsData->SaveLevelStatus();
    TestSupport::ReadOnlyDirectory readOnly(dir.Path() / "Data");
    if (!readOnly.active()) GTEST_SKIP() << "no way to make a directory read-only here";
    game->LevelCompleted();
    EXPECT_TRUE(log.Contains(LogType::Error, "[SaveLoadManager][DeleteFile] Tried to delete file "));
    EXPECT_TRUE(log.Contains(LogType::Error, "[PlayerProgressSO][SavePlayerProgress] Could not save the progress: "));
    const int loads = static_cast<int>(sceneLoads.size());
    game->GoToNextLevel(false);
    ASSERT_TRUE(app.AdvanceUntil([&] { return static_cast<int>(sceneLoads.size()) > loads; }, 3.0));
    app.AdvanceSeconds(1.0);
    ExpectTheBoardOfLevel(*data, 2);  // the progress in memory moved on
    EXPECT_TRUE(log.Contains(LogType::Error, "belongs to level 1, not level 2"));
}
