// The whole game on the virtual clock: boot, then levels 1 to 30 played by taps through the frame
// loop, each won by a pour, with the progress and level state files as a player would leave them;
// and levels played with the undo item, from the stock and, once that is out, paid by rewarded ads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/Scenes/BootScene.h"
#include "Support/AutoplaySolver.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/SimulatedAdsGame.h"

using namespace Platform;

namespace {

std::size_t CountLinesStartingWith(const LogCapture& p_log, std::string_view p_start) {
    std::size_t count = 0;
    for (const LogEntry& entry : p_log.Entries()) count += entry.text.rfind(p_start, 0) == 0 ? 1 : 0;
    return count;
}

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

TEST(AutoplayEndToEnd, PlaysLevelsOneToTwelveEachWonByAPour) {
    // The tutorials (1, 2), the first interstitials (from 4) and hidden colours (from 5); the soak
    // (scripts/soak.sh) plays forty levels in order, against the server.
    constexpr int kLevels = 12;
    LogCapture log;
    AutoplayRun run(kLevels);
    ASSERT_TRUE(run.app.AdvanceUntil([&] { return run.driver->finished(); }, kLevels * 120.0));
    ASSERT_FALSE(run.driver->failed()) << run.driver->failure();

    const auto& records = run.driver->records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kLevels));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << records[i].level);
        EXPECT_EQ(records[i].level, static_cast<int>(i) + 1);
        EXPECT_TRUE(records[i].wonByPour);
        EXPECT_GE(records[i].acceptedPours, records[i].plannedMoves);
        EXPECT_EQ(records[i].solves, 1);  // every planned tap did what it was meant to
    }
    EXPECT_NE(SaveLoadManager::LoadFile("playerProgress", "Data").find("\"currentLevel\":" + std::to_string(kLevels + 1)), std::string::npos);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Lines(LogType::Error).empty() ? "" : log.Lines(LogType::Error)[0]);
}

// One undo in stock, then none: the first undo tap undoes at once, a later one brings a rewarded
// ad whose reward (five undos) pays for it. Every level is still won, and the stock the game saved
// is what the taps account for.
TEST(AutoplayEndToEnd, UndoTapsUseTheStockThenRewardedAdsAndEveryLevelIsStillWon) {
    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    {
        SaveLoadManager::SaveFile("{\"currentLevel\":1,\"undoAmount\":1,\"newFlaskAmount\":1}", "playerProgress", "Data");
        TestSupport::SimulatedAdsGame game(11, 6);
        AutoplayDriver* driver = game.driver;
        driver->useUndoEveryLevels = 1;
        ASSERT_TRUE(game.PlayToTheEnd());
        ASSERT_FALSE(driver->failed()) << driver->failure();

        using ItemUse = AutoplayDriver::ItemUse;
        std::vector<ItemUse> uses;
        int stock = 1;
        for (const AutoplayDriver::LevelRecord& record : driver->records()) {
            EXPECT_TRUE(record.wonByPour) << "level " << record.level;
            if (record.itemUse == ItemUse::none) continue;
            uses.push_back(record.itemUse);
            if (record.itemUse == ItemUse::undoFromStock) stock -= 1;
            if (record.itemUse == ItemUse::undoPaidByAd) stock += 5 - 1;
        }
        ASSERT_EQ(driver->records().size(), 6u);
        ASSERT_GE(uses.size(), 2u);
        EXPECT_EQ(uses[0], ItemUse::undoFromStock);
        EXPECT_EQ(uses[1], ItemUse::undoPaidByAd);
        const auto paidByAds = static_cast<std::size_t>(std::count(uses.begin(), uses.end(), ItemUse::undoPaidByAd));
        EXPECT_EQ(CountLinesStartingWith(log, "[AdsManager][Rewarded] Rewarded Ad Reward Received!"), paidByAds);
        EXPECT_EQ(CountLinesStartingWith(log, "[SimulatedAdNetwork] Shown Rewarded"), paidByAds);
        const std::string saved = SaveLoadManager::LoadFile("playerProgress", "Data");
        EXPECT_NE(saved.find("\"currentLevel\":7"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\"undoAmount\":" + std::to_string(stock) + ","), std::string::npos) << saved;
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Lines(LogType::Error).empty() ? "" : log.Lines(LogType::Error)[0]);
}
