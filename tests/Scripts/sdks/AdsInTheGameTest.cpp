// The ad manager inside the booted game: interstitials between levels from level 4, the banner
// after a win, the skip reward, and whole runs through the simulated network's ads.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Support/LogCapture.h"
#include "Support/ScriptedAdNetwork.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/sdks/AdsManager.h"
#include "Support/AutoplaySolver.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/SimulatedAdsGame.h"

using namespace Platform;

namespace {

// The boot scene on the scripted network, booted, with the ad SDK initialised and its first
// loads answered.
struct BootedWithAds : ::testing::Test {
    // Members are destroyed in reverse order: the subscription goes first, then the app, and the
    // data directory last, so it is still there while the app shuts down.
    TestSupport::ScopedDataDirectory dir;
    HeadlessApp app{60};
    ScriptedAdNetwork* network = nullptr;
    int sceneLoads = 0;
    EventSubscription loads;

    void SetUp() override {
        auto scripted = std::make_unique<ScriptedAdNetwork>();
        // Kept as a plain pointer because ownership moves to the SDK on the next line, while the
        // tests go on scripting answers through it.
        network = scripted.get();
        AdMediationSdk::Install(std::move(scripted));
    }

    // Called from the test body rather than SetUp because each test chooses its level. The save is
    // written before the scene loads so that the boot finds it: Boot(4) stores currentLevel 4 with
    // 2 undos and 1 new flask. A failed ASSERT in here ends only this method, not the calling
    // test.
    void Boot(int p_currentLevel) {
        SaveLoadManager::SaveFile("{\"currentLevel\":" + std::to_string(p_currentLevel) + ",\"undoAmount\":2,\"newFlaskAmount\":1}",
                                  "playerProgress", "Data");
        BootScene::Register();
        SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        ASSERT_TRUE(app.AdvanceUntil([] { return GameManager::Instance && GameManager::Instance->bootFinished(); }, 6.0));
        ASSERT_EQ(network->CountOf("InitializeSdk"), 1);
        // The order matters: the manager asks for its first ads only after this answer and over
        // the frames that follow, so time passes before the loads are answered. The two frames
        // after that let the answers take effect.
        network->AnswerInitialized();
        app.AdvanceSeconds(2.0);
        for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) network->AnswerLoaded(format);
        app.AdvanceFrames(2);
        ASSERT_TRUE(AdsManager::Instance->IsInterstitialAdAvailable());
        // Added last, so the scene loads of the boot itself aren't counted and sceneLoads starts
        // at 0 for the test.
        loads = SceneManager::OnSceneLoaded.Add([this](const std::string&) { ++sceneLoads; });
    }
    PlayerProgressSO& progress() { return *DataManager::Instance->playerProgress; }
};

}  // namespace

// The saved level, what the caller of GoToNextLevel asks for, and whether an ad is expected.
struct NextLevelCase {
    int currentLevel;
    bool showInterstitial;
    bool shown;
};
class NextLevel : public BootedWithAds, public ::testing::WithParamInterface<NextLevelCase> {};

TEST_P(NextLevel, AnInterstitialComesBeforeTheNextLevelOnlyPastLevelThreeAndWhenAsked) {
    const NextLevelCase c = GetParam();
    Boot(c.currentLevel);
    network->ClearCalls();
    GameManager::Instance->GoToNextLevel(c.showInterstitial);
    // Long enough for the delay before an ad is shown and, when there is no ad, for the next scene
    // to load.
    app.AdvanceSeconds(2.0);
    EXPECT_EQ(network->CountOf("ShowInterstitial"), c.shown ? 1 : 0);
    EXPECT_EQ(sceneLoads, c.shown ? 0 : 1);  // the next level waits for the ad to close
    if (c.shown) {
        // Closing the ad runs the continuation that loads the level, so the count goes from 0 to 1
        // only now.
        network->AnswerHidden(AdFormat::Interstitial);
        app.AdvanceSeconds(1.5);
        EXPECT_EQ(sceneLoads, 1);
    }
}
// Level 3 lies just below the limit and gets no ad although it is asked for, level 4 is the first
// to get one, and level 9 gets none because the caller didn't ask.
INSTANTIATE_TEST_SUITE_P(Levels, NextLevel,
                         ::testing::Values(NextLevelCase{3, true, false}, NextLevelCase{4, true, true},
                                           NextLevelCase{9, false, false}));

TEST_F(BootedWithAds, ASkipPaidByARewardedAdCompletesTheLevelWithoutAnInterstitial) {
    Boot(6);
    network->ClearCalls();
    AdsManager::Instance->ShowRewardedAd(E_RewardedAdType::skipLevel);
    // Outlasts the delay between the request and the ad, so the reward and the close arrive for an
    // ad that is on screen.
    app.AdvanceSeconds(0.6);
    network->AnswerReward();
    network->AnswerHidden(AdFormat::Rewarded);
    app.AdvanceSeconds(2.0);
    EXPECT_EQ(progress().CurrentLevel(), 7);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    // Level 6 is past the limit, so an ordinary step to the next level could have shown an
    // interstitial. Zero means that the skip asked for none.
    EXPECT_EQ(network->CountOf("ShowInterstitial"), 0);
    EXPECT_EQ(sceneLoads, 1);
}

TEST_F(BootedWithAds, AWinShowsTheBannerWithTheResultScreenNotDuringTheWinningPour) {
    Boot(2);
    GameManager::Instance->LevelCompleted();
    // The two waits bracket the delay: the first checks 0.2 seconds before the result screen is
    // due, the second 0.1 seconds after it.
    app.AdvanceSeconds(GameManager::LEVEL_COMPLETED_RESULT_DELAY - 0.2);
    EXPECT_EQ(AdsManager::Instance->state_banner, E_AdState::Ready);
    EXPECT_FALSE(network->BannerShown());
    app.AdvanceSeconds(0.3);
    EXPECT_EQ(AdsManager::Instance->state_banner, E_AdState::Displaying);
    EXPECT_TRUE(network->BannerShown());
}

// Whole runs through the simulated network on the virtual clock: its cards pause the game and
// close themselves, its notifications come from its worker thread.
TEST(AdsEndToEnd, AutoplayRunsThroughInterstitialsFromLevelFourAndKeepsTheirRevenue) {
    TestSupport::ScopedDataDirectory dir;
    LogCapture log;
    {
        // The game lives in an inner block so that it is torn down before the error count below,
        // which therefore covers the shutdown too.
        TestSupport::SimulatedAdsGame game(7, 6);
        AutoplayDriver* driver = game.driver;
        std::vector<int> interstitialLevels;
        int bannersShown = 0;
        // Both handlers capture locals by reference. The subscriptions are declared after those
        // locals and so are destroyed before them.
        auto hidden = AdsManager::OnInterstitialAdHidden.Add(
            [&] { interstitialLevels.push_back(DataManager::Instance->playerProgress->CurrentLevel()); });
        auto banner = AdsManager::OnBannerAdShown.Add([&](bool shown) { bannersShown += shown ? 1 : 0; });

        ASSERT_TRUE(game.PlayToTheEnd());
        ASSERT_FALSE(driver->failed()) << driver->failure();
        // Each closed interstitial records the level current at that moment, so the list shows
        // both that no ad came before level 4 and that no level had two.
        EXPECT_EQ(interstitialLevels, (std::vector<int>{4, 5, 6}));
        EXPECT_GE(bannersShown, 1);
        int interstitialEntries = 0;
        for (const AdRevenueRegistry& entry : DataManager::Instance->adsRevenueSO->Entries()) {
            if (entry.adType == E_AdType::interstitial) ++interstitialEntries;
        }
        EXPECT_EQ(interstitialEntries, 3);
        // Looks into the saved file as text, because the entries counted above only prove what is
        // in memory.
        EXPECT_NE(SaveLoadManager::LoadFile("AdsRevenueRegistry.drux", "Data").find("\"adType\":1"), std::string::npos);
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Lines(LogType::Error).empty() ? "" : log.Lines(LogType::Error)[0]);
}
