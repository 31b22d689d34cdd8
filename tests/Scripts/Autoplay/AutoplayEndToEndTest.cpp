// The whole game on the virtual clock: boot, then levels 1 to 30 played by taps through the frame
// loop, each won by a pour, with the progress and level state files as a player would leave them.
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scenes/BootScene.h"
#include "Support/AutoplaySolver.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;

namespace {

struct AutoplayRun {
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    AutoplayDriver* driver = nullptr;

    explicit AutoplayRun(int p_levels) {
        app.SetBackend(std::make_unique<HeadlessPresentation>(1080, 1920, HeadlessRenderer::Null));
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        GameObject* object = GameObject::Create("Autoplay");
        DontDestroyOnLoad(object);
        driver = object->AddComponent<AutoplayDriver>();
        driver->solver = TestSupport::SolveForAutoplay;
        driver->levelsToPlay = p_levels;
    }
};

}  // namespace

TEST(AutoplayEndToEnd, PlaysLevelsOneToThirtyEachWonByAPour) {
    LogCapture log;
    AutoplayRun run(30);
    ASSERT_TRUE(run.app.AdvanceUntil([&] { return run.driver->finished(); }, 30 * 120.0));
    ASSERT_FALSE(run.driver->failed()) << run.driver->failure();

    const auto& records = run.driver->records();
    ASSERT_EQ(records.size(), 30u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << records[i].level);
        EXPECT_EQ(records[i].level, static_cast<int>(i) + 1);
        EXPECT_TRUE(records[i].wonByPour);
        EXPECT_GE(records[i].acceptedPours, records[i].plannedMoves);
        EXPECT_EQ(records[i].solves, 1);  // every planned tap did what it was meant to
    }
    EXPECT_NE(SaveLoadManager::LoadFile("playerProgress", "Data").find("\"currentLevel\":31"), std::string::npos);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Lines(LogType::Error).empty() ? "" : log.Lines(LogType::Error)[0]);
}
