// The item operations (restart, undo, extra flask, skip) and the level flow around the game
// screen's overlay, on the real boot scene, played by taps where a player would tap.
#include <gtest/gtest.h>

#include <set>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/Flask.h"
#include "Scripts/Scriptables/LevelData.h"
#include "Platform/Input/Input.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIHintController.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Platform/UI/Label.h"
#include "Support/LogCapture.h"
#include "Support/OverlayGame.h"

using namespace Platform;
using TestSupport::OverlayGame;

namespace {

// Looks the element up through the canvas at each call, so it needs a booted game and keeps no
// reference from one test's scene to the next.
UIItemElementController& UndoElement() { return *OverlayGame::Canvas().topBarController->undoLevelButtonElement; }
UIItemElementController& NewFlaskElement() { return *OverlayGame::Canvas().topBarController->newFlaksLevelButtonElement; }
std::string LabelText(const UIItemElementController& p_element) { return p_element.itemAmountLabel->text(); }

// Advances frame by frame, noting every level controller that comes up.
int NewLevelScenesWithin(OverlayGame& p_game, double p_seconds) {
    // The set starts with the id of the current controller, or 0 when there is none, so `before`
    // is 1 either way and the result counts just the newcomers. A single reload grows the set from
    // {a} to {a, b} and returns 1.
    std::set<int> seen{LevelController::Instance ? LevelController::Instance->GetInstanceID() : 0};
    const int before = static_cast<int>(seen.size());
    // Seconds become frames at 60 per second, so 3.0 makes 180 steps.
    for (int i = 0; i < static_cast<int>(p_seconds * 60); ++i) {
        p_game.app.AdvanceFrames(1);
        // Sampling after each single frame catches a controller that is soon replaced by another;
        // one larger step would show just the last of them. Frames with no controller are passed
        // over and do not count as a level.
        if (LevelController::Instance) seen.insert(LevelController::Instance->GetInstanceID());
    }
    return static_cast<int>(seen.size()) - before;
}

}  // namespace

TEST(GameManagerItems, UndoWithNothingToUndoKeepsTheStockAndAsksForNoAd) {
    OverlayGame game;
    // The arguments are the level, the undo stock and the extra-flask stock. Seeding comes before
    // Boot, so the scene starts from these values.
    OverlayGame::SeedProgress(3, 3, 1);
    game.Boot();
    // With an ad ready, a count of zero shows means that none was asked for, not that none was
    // available.
    game.MakeRewardedReady();
    game.Tap(UndoElement());
    game.app.AdvanceSeconds(1.0);
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 3);
    EXPECT_EQ(game.RewardedShows(), 0);
    // The direct call reports the refusal that the tap can't return: with no move made there is
    // nothing to take back, although three undos are in stock.
    EXPECT_FALSE(GameManager::Instance->TryToUseUndo());
}

// The reward adds five undos and the pending undo spends one of them, so the stock goes 0 + 5 - 1
// = 4. A reward that pays without undoing would leave 5, as it does when the level has been won in
// the meantime.
TEST(GameManagerItems, UndoWithNoStockShowsTheAdAndItsRewardUndoesTheMoveLeavingFour) {
    OverlayGame game;
    OverlayGame::SeedProgress(3, 0, 1);
    game.Boot();
    EXPECT_EQ(LabelText(UndoElement()), "AD");
    const std::string start = OverlayGame::Board();
    game.PlayOneMove();
    // The move must really change the board, or the later comparison with `start` would hold
    // without any undo.
    ASSERT_NE(OverlayGame::Board(), start);

    game.MakeRewardedReady();
    game.Tap(UndoElement());
    // The tap by itself just asks for the ad; the move stays on the board until the reward is
    // paid.
    EXPECT_NE(OverlayGame::Board(), start);
    game.WatchRewarded();
    EXPECT_EQ(game.RewardedShows(), 1);
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 4);
    EXPECT_EQ(OverlayGame::Board(), start);
    EXPECT_EQ(LabelText(UndoElement()), "4");
    // The flasks in the scene must still match the level data one for one after the undo, with
    // none left over or doubled.
    EXPECT_EQ(LevelController::Instance->levelFlasks.size(), OverlayGame::Level().flasks.size());
}

// The reward adds one flask to the stock and the pending request spends it at once, so the stock
// reads 0 + 1 - 1 = 0 while the board has grown by one.
TEST(GameManagerItems, ExtraFlaskWithNoStockShowsTheAdAndItsRewardAddsTheFlask) {
    OverlayGame game;
    OverlayGame::SeedProgress(3, 9, 0);
    game.Boot();
    const std::size_t flasks = OverlayGame::Level().flasks.size();
    EXPECT_EQ(LabelText(NewFlaskElement()), "AD");
    game.MakeRewardedReady();
    game.Tap(NewFlaskElement());
    // Nothing is added on credit: the flask count holds until the ad has been watched.
    EXPECT_EQ(OverlayGame::Level().flasks.size(), flasks);
    game.WatchRewarded();
    EXPECT_EQ(OverlayGame::Level().flasks.size(), flasks + 1);
    EXPECT_EQ(OverlayGame::Progress().NewFlasksAmount(), 0);
    // The level data and the scene's own flask list grow separately, so both are checked against
    // the same count.
    EXPECT_EQ(LevelController::Instance->levelFlasks.size(), flasks + 1);
}

TEST(GameManagerItems, UndoAfterARestartOnAHiddenColourLevelKeepsTheColoursHiddenAndTheSkipButton) {
    OverlayGame game;
    OverlayGame::SeedProgress(5, 9, 1);
    game.Boot();
    ASSERT_TRUE(OverlayGame::Level().isIncognitoLevel);
    // The restart comes before the move because it is what turns `mustShowSkipButton` on. The undo
    // then has two flags to preserve, the hidden colours and the skip button.
    GameManager::Instance->TryingToUseRestartLevel();
    ASSERT_TRUE(game.WaitForLevel());
    ASSERT_TRUE(OverlayGame::Level().mustShowSkipButton);
    game.PlayOneMove();

    ASSERT_TRUE(GameManager::Instance->TryToUseUndo());
    game.app.AdvanceSeconds(0.5);
    EXPECT_TRUE(OverlayGame::Level().isIncognitoLevel);
    EXPECT_TRUE(OverlayGame::Level().mustShowSkipButton);
    // The undo has to keep the flags in the saved status as well as in memory, or resuming the
    // level from the file would lose them. The file is searched as raw text, so the check depends
    // on the JSON being written without spaces after the colons.
    const std::string saved = SaveLoadManager::LoadFile("currentLevelStatus", "Data");
    EXPECT_NE(saved.find("\"isIncognitoLevel\":true"), std::string::npos);
    EXPECT_NE(saved.find("\"mustShowSkipButton\":true"), std::string::npos);
    EXPECT_TRUE(OverlayGame::Canvas().skipButtonAnim->IsShown());
    int hidden = 0;
    for (const auto& flask : LevelController::Instance->levelFlasks) {
        // A flask may be missing or have no marks parent, so both are tested before use. An active
        // marks parent counts as a flask with colours still covered, and one such flask is enough
        // for the test.
        if (flask && flask->incognitoMarksParent && flask->incognitoMarksParent->activeSelf()) ++hidden;
    }
    EXPECT_GT(hidden, 0);
}

TEST(GameManagerItems, RestartTwiceQuicklyLoadsTheLevelOnceWithTheSkipButtonAndItsSpace) {
    OverlayGame game;
    OverlayGame::SeedProgress(4, 9, 1);
    game.Boot();
    // Writes a status file first, so that its absence after the tap proves that the restart
    // removed it.
    OverlayGame::Data().levelsData->SaveLevelStatus();
    game.Tap(*OverlayGame::Canvas().topBarController->restartLevelButtonElement);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_FALSE(OverlayGame::Canvas().CanvasInteractionEnabled());
    game.app.AdvanceSeconds(0.2);
    // The second request goes straight to GameManager because the canvas has stopped taking input
    // after the tap. It arrives 0.2 s into the first restart and must be absorbed by it: one new
    // level controller in three seconds, not two.
    GameManager::Instance->TryingToUseRestartLevel();
    EXPECT_EQ(NewLevelScenesWithin(game, 3.0), 1);
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_TRUE(OverlayGame::Level().mustShowSkipButton);
    EXPECT_TRUE(OverlayGame::Canvas().skipButtonAnim->IsShown());
    // The lower limit of the level sits at 460 while the skip button is shown and at 300 without
    // it, as the skip test at level ten checks. The difference keeps the flasks clear of the
    // button.
    EXPECT_EQ(OverlayGame::Canvas().botLevelLimit->anchoredPosition().y, 460.0f);
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 4);
}

// Each way of leaving the board: a tap on its flasks right after it neither lifts nor pours. (A
// real win comes inside a pour, which has already dropped the selection.)
TEST(GameManagerItems, TapsOnTheBoardChangeNothingOnceRestartSkipOrTheWinHasBegun) {
    // The lambdas capture nothing, so they convert to plain function pointers and the cases can
    // sit in a constant table. The last field is false for the win because calling LevelCompleted
    // directly, with no pour before it, leaves the lifted flask selected.
    const struct {
        const char* name;
        void (*leave)();
        bool dropsTheSelection;
    } cases[] = {
        {"restart", [] { GameManager::Instance->TryingToUseRestartLevel(); }, true},
        {"skip", [] { OverlayGame::Canvas().SkipLevelButtonPressed(); }, true},
        {"win", [] { GameManager::Instance->LevelCompleted(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGame game;
        OverlayGame::SeedProgress(6, 9, 1);
        game.Boot();
        std::vector<FlaskData> board;
        // Copies the flasks by value, so the solver gets a board of its own and not the live level
        // data.
        for (const auto& flask : OverlayGame::Level().flasks) board.push_back(*flask);
        const auto moves = TestSupport::SolveForAutoplay(board);
        ASSERT_TRUE(moves && !moves->empty());
        // Lifts the source flask of a legal move. The later tap on that move's target would
        // therefore pour if the board still took taps, which makes an unchanged board meaningful.
        game.TapFlask(moves->front().from);
        ASSERT_TRUE(LevelController::Instance->currentSelectedFlask);
        const std::string before = OverlayGame::Board();

        c.leave();
        if (c.dropsTheSelection) {
            EXPECT_FALSE(LevelController::Instance->currentSelectedFlask);
        }
        // The target is tapped first, to complete the pour if the selection survived, and then the
        // source, to cover a selection begun anew by the first tap.
        game.TapFlask(moves->front().to);
        game.TapFlask(moves->front().from);
        EXPECT_EQ(OverlayGame::Board(), before);
        // Leaving the board must not leave a saved state behind either, or the abandoned board
        // could be resumed.
        EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    }
}

TEST(GameManagerItems, SkipWithoutAnAdAtLevelTenSendsTheMilestoneAndStartsLevelElevenAfresh) {
    OverlayGame game;
    OverlayGame::SeedProgress(10, 9, 1);
    game.Boot();
    // A restart is what brings up the skip button, so the test needs one before it can tap skip.
    GameManager::Instance->TryingToUseRestartLevel();
    ASSERT_TRUE(game.WaitForLevel());
    game.PlayOneMove();
    OverlayGame::Data().levelsData->SaveLevelStatus();  // as a completed flask would

    // The capture starts right before the tap, which ties the milestone message to the skip and
    // not to the boot or the restart. No rewarded ad has been made ready, so the skip takes effect
    // within the tap and progress reads 11 at once.
    LogCapture log;
    game.Tap(*OverlayGame::Canvas().skipButtonAnim);
    EXPECT_TRUE(log.Contains("[CompletedLevelsEvent] completed 10 levels"));
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 11);
    EXPECT_FALSE(SaveLoadManager::FileExists("currentLevelStatus", "Data"));
    EXPECT_FALSE(OverlayGame::Canvas().skipButtonAnim->IsShown());
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_FALSE(OverlayGame::Level().mustShowSkipButton);
    EXPECT_EQ(OverlayGame::Level().recordData.size(), 1u);  // its own template, no history
    EXPECT_EQ(OverlayGame::Canvas().botLevelLimit->anchoredPosition().y, 300.0f);
}

TEST(GameManagerItems, SkipWithAnAdHidesTheButtonAndItsRewardSkipsWithoutAnInterstitial) {
    OverlayGame game;
    OverlayGame::SeedProgress(10, 9, 1);
    game.Boot();
    GameManager::Instance->TryingToUseRestartLevel();
    ASSERT_TRUE(game.WaitForLevel());
    // An interstitial is made ready on purpose: the final count of zero then shows that it was
    // held back, not that there was none to show.
    game.ads.MakeInterstitialReady(game.app);
    game.MakeRewardedReady();

    game.Tap(*OverlayGame::Canvas().skipButtonAnim);
    // Asking for the ad already hides the button and clears the flag in the level data, so the
    // same skip can't be requested twice while the ad is pending. Progress moves later, with the
    // reward.
    EXPECT_FALSE(OverlayGame::Canvas().skipButtonAnim->IsShown());
    EXPECT_FALSE(OverlayGame::Level().mustShowSkipButton);
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 10);  // nothing until the ad pays
    // Started after the tap, so the milestone has to come from the reward and not from the
    // request.
    LogCapture log;
    game.WatchRewarded();
    EXPECT_TRUE(log.Contains("[CompletedLevelsEvent] completed 10 levels"));
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 11);
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_EQ(game.ads.network().CountOf("ShowInterstitial"), 0);
}

// The seeded level is the same as in the two skip tests, so the way of finishing is the one
// difference: a skip of level ten logs the milestone, a win of it does not.
TEST(GameManagerItems, WinningLevelTenSendsNoMilestone) {
    OverlayGame game;
    OverlayGame::SeedProgress(10, 9, 1);
    game.Boot();
    LogCapture log;
    GameManager::Instance->LevelCompleted();
    EXPECT_FALSE(log.Contains("[CompletedLevelsEvent] completed"));
}

TEST(GameManagerItems, TheResultScreenNamesTheWonLevelAndItsButtonLeadsToTheNext) {
    OverlayGame game;
    OverlayGame::SeedProgress(7, 9, 1);
    game.Boot();
    GameManager::Instance->LevelCompleted();
    UIResultScreenController& result = *OverlayGame::Canvas().resultScreen;
    // The three parts add up to 2.6 s after the win, when the title is up and the button is still
    // to come. The 0.6 s below brings the total to 3.2 s, by which time the button has appeared.
    game.app.AdvanceSeconds(1.7 + 0.8 + 0.1);
    EXPECT_TRUE(result.completedLevelTitleAnimation->IsShown());
    EXPECT_FALSE(result.nextLevelButtonAnimation->IsShown());
    game.app.AdvanceSeconds(0.6);
    EXPECT_TRUE(result.nextLevelButtonAnimation->IsShown());
    EXPECT_EQ(result.completedLevelTitleLabel->text(), "LEVEL 7 COMPLETED!");
    EXPECT_EQ(result.nextLevelButtonLabel->text(), "LEVEL 8");
    EXPECT_FALSE(OverlayGame::Canvas().currentLevelTitleanim->IsShown());

    game.Tap(*result.nextLevelButtonAnimation);
    // Input goes off with the tap, so a second tap can't ask for another level while this one
    // loads.
    EXPECT_FALSE(OverlayGame::Canvas().CanvasInteractionEnabled());
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 8);
    EXPECT_FALSE(result.completedLevelTitleAnimation->IsShown());
    EXPECT_EQ(OverlayGame::Canvas().currentLevelTitleText->text(), "LEVEL 8");
}

TEST(GameManagerItems, TheTitleAndButtonsHideTogetherAndComeInOneAfterAnother) {
    OverlayGame game;
    game.Boot();
    MainGameCanvasManager& canvas = OverlayGame::Canvas();
    UITopPanelController& panel = *canvas.topBarController;
    canvas.ShowAndSetLevelUI(false);
    // Gives the hide animations time to finish, so that the next phase starts with all four
    // elements hidden.
    game.app.AdvanceSeconds(0.3);
    for (const UIElementAnimation* anim : {canvas.currentLevelTitleanim.get(), panel.restartButtonAnim.get(),
                                           panel.undoButtonAnim.get(), panel.newFlaskAnim.get()}) {
        EXPECT_FALSE(anim->IsShown());
    }

    canvas.ShowAndSetLevelUI(true);
    struct Expect {
        double at;
        bool title, restart, undo, flask;
    };
    double now = 0;
    // The times are measured from the call that shows the UI, each falling between two steps of
    // the sequence: the title and restart appear between 0.45 and 0.55 s, undo by 0.65 s and the
    // extra flask by 0.75 s.
    for (const Expect& e : {Expect{0.45, false, false, false, false}, Expect{0.55, true, true, false, false},
                            Expect{0.65, true, true, true, false}, Expect{0.75, true, true, true, true}}) {
        SCOPED_TRACE(e.at);
        // `at` is absolute, so just the difference is advanced: 0.45 s first, then 0.10 s for each
        // later row.
        game.app.AdvanceSeconds(e.at - now);
        now = e.at;
        EXPECT_EQ(canvas.currentLevelTitleanim->IsShown(), e.title);
        EXPECT_EQ(panel.restartButtonAnim->IsShown(), e.restart);
        EXPECT_EQ(panel.undoButtonAnim->IsShown(), e.undo);
        EXPECT_EQ(panel.newFlaskAnim->IsShown(), e.flask);
    }
}

TEST(GameManagerItems, TheExtraFlaskButtonTakesTapsUpToSeventeenFlasksAndTheEighteenthIsTheLast) {
    OverlayGame game;
    // A stock of 30 extra flasks is enough to fill the board to the limit with no ad involved.
    OverlayGame::SeedProgress(60, 9, 30);
    game.Boot();
    while (OverlayGame::Level().flasks.size() < 17) ASSERT_TRUE(GameManager::Instance->TryToUseNewFlask());
    game.app.AdvanceSeconds(1.0);
    MultiTargetButton& button = *NewFlaskElement().button;
    // Showing the UI again must not switch the button off at 17 flasks, since there is still room
    // for one more.
    OverlayGame::Canvas().ShowAndSetLevelUI(true);
    EXPECT_TRUE(button.interactable());

    ASSERT_TRUE(GameManager::Instance->TryToUseNewFlask());
    EXPECT_EQ(OverlayGame::Level().flasks.size(), 18u);
    EXPECT_FALSE(button.interactable());
    // The stock is read after the eighteenth flask, so the refused call below must leave exactly
    // this number: a refusal costs nothing.
    const int stock = OverlayGame::Progress().NewFlasksAmount();
    EXPECT_FALSE(GameManager::Instance->TryToUseNewFlask());
    EXPECT_EQ(OverlayGame::Progress().NewFlasksAmount(), stock);
    EXPECT_EQ(OverlayGame::Level().flasks.size(), 18u);
    // The saved status must still load with the full 18 flasks. A limit in the loader below that
    // of the game would make a full board impossible to resume.
    EXPECT_TRUE(LevelData::FromJson(SaveLoadManager::LoadFile("currentLevelStatus", "Data")).has_value());
    EXPECT_EQ(LevelController::Instance->levelFlasks.size(), 18u);
}

TEST(GameManagerItems, WithNoAdReadyTheUndoButtonWaitsFiveSecondsAndUsesNothing) {
    OverlayGame game;
    OverlayGame::SeedProgress(3, 9, 1);
    game.Boot();
    UIItemElementController& undo = UndoElement();
    // No ad has been made ready in this game, so the tap puts the button into its waiting state
    // even though nine undos are in stock.
    game.Tap(undo);
    EXPECT_TRUE(undo.waitingForAdLoadingIcon->activeSelf());
    EXPECT_FALSE(undo.button->interactable());
    // 4.5 s is still inside the wait; the extra second below makes 5.5 s, past its five-second
    // end.
    game.app.AdvanceSeconds(4.5);
    EXPECT_TRUE(undo.waitingForAdLoadingIcon->activeSelf());
    game.app.AdvanceSeconds(1.0);
    EXPECT_FALSE(undo.waitingForAdLoadingIcon->activeSelf());
    EXPECT_TRUE(undo.button->interactable());
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 9);

    // An ad that turns up 2 s into the wait ends it at the next one-second check; nothing is used.
    game.Tap(undo);
    game.app.AdvanceSeconds(2.0);
    game.MakeRewardedReady();
    // The ad was ready at 2 s and the check at 3 s finds it. That is well short of five seconds,
    // so the wait ended because of the ad and not by running out.
    game.app.AdvanceSeconds(1.0);
    EXPECT_FALSE(undo.waitingForAdLoadingIcon->activeSelf());
    EXPECT_TRUE(undo.button->interactable());
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 9);
    EXPECT_EQ(game.RewardedShows(), 0);
}

TEST(GameManagerItems, AmountLabelsShowTheStockAndAdWhenNoneIsLeft) {
    // The values lie on both sides of the switch between 0 and 1, and a negative stock must read
    // as none left instead of showing "-2".
    for (int amount : {-2, 0, 1, 12}) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(UIItemElementController::AmountText(E_ItemButtonType::newFlask, amount),
                  amount <= 0 ? "AD" : std::to_string(amount));
    }
    // Restart isn't paid for with ads, so its zero stays a number.
    EXPECT_EQ(UIItemElementController::AmountText(E_ItemButtonType::restart, 0), "0");
}

namespace {

// Level 4 resumed one pour from its win (flask 2 into flask 0), with the skip button shown: the
// state a player has after a restart and a few moves.
void SeedOnePourFromTheWin(int p_undo, int p_newFlask) {
    OverlayGame::SeedProgress(4, p_undo, p_newFlask);
    // Four slots per flask, with 0 for an empty one. Flask 0 has three units of colour 1 and one
    // free slot, and flask 2 holds the fourth unit, so pouring 2 into 0 gives [1,1,1,1] beside the
    // finished [2,2,2,2]. The file must be written before Boot for the level to resume from it,
    // and its `levelIndex` matches the seeded level 4.
    SaveLoadManager::SaveFile(
        "{\"flasks\":[{\"fill\":[1,1,1,0]},{\"fill\":[2,2,2,2]},{\"fill\":[1,0,0,0]},{\"fill\":[0,0,0,0]}],"
        "\"recordData\":[],\"isIncognitoLevel\":false,\"mustShowSkipButton\":true,\"levelIndex\":4}",
        "currentLevelStatus", "Data");
}

// Pours flask 2 into flask 0 and returns once the pour has won the level.
void PlayTheWinningPour(OverlayGame& p_game) {
    p_game.TapFlask(2);
    const std::optional<Vec2> receiver = LevelController::Instance->ScreenPointOfFlask(0);
    // The ASSERT macros need a void function and return from this helper alone, so on failure the
    // calling test goes on to its next line.
    ASSERT_TRUE(receiver.has_value());
    Input::SimulateTap(*receiver);
    // Progress going from 4 to 5 is the sign of the win. Callers count their own delays from this
    // moment.
    ASSERT_TRUE(p_game.app.AdvanceUntil([] { return OverlayGame::Progress().CurrentLevel() == 5; }, 0.1));
}

bool ExistsInData(const char* p_name) { return SaveLoadManager::FileExists(p_name, "Data"); }

}  // namespace

// Taps on every item N frames after the winning pour, while the buttons are still hiding: none
// acts, the won level stays won, the result card comes, and the next level is level 5 as it
// should be (no reopened board, no item spent, no state set aside, no stray result card).
TEST(GameManagerItems, NoItemActsBetweenTheWinningPourAndTheNextLevel) {
    // The stocks pick the route: 9 or 1 lets the item be used directly, while 0 sends the tap
    // through an ad. The same two numbers are expected back at the end, so an item that is spent
    // or paid for shows up as a changed stock.
    const struct {
        const char* name;
        int undo, newFlask;
        void (*tap)(OverlayGame&);
    } items[] = {
        {"undo", 9, 1, [](OverlayGame& g) { g.Tap(UndoElement()); }},
        {"undo paid by an ad", 0, 1, [](OverlayGame& g) { g.Tap(UndoElement()); }},
        {"extra flask", 9, 1, [](OverlayGame& g) { g.Tap(NewFlaskElement()); }},
        {"extra flask paid by an ad", 9, 0, [](OverlayGame& g) { g.Tap(NewFlaskElement()); }},
        {"restart", 9, 1, [](OverlayGame& g) { g.Tap(*OverlayGame::Canvas().topBarController->restartLevelButtonElement); }},
        {"skip", 9, 1, [](OverlayGame& g) { g.Tap(*OverlayGame::Canvas().skipButtonAnim); }},
        {"hint", 9, 1, [](OverlayGame& g) { g.Tap(*UIHintController::Instance->hintButton); }},
        {"flasks", 9, 1, [](OverlayGame& g) { g.TapFlask(0); g.TapFlask(3); }},
    };
    for (const auto& item : items) {
        // At 60 frames per second these are about 17, 200 and 400 ms after the win, spread over
        // the time the buttons take to hide.
        for (int frames : {1, 12, 24}) {
            SCOPED_TRACE(std::string(item.name) + " " + std::to_string(frames) + " frames after the win");
            OverlayGame game;
            SeedOnePourFromTheWin(item.undo, item.newFlask);
            game.Boot();
            ASSERT_TRUE(OverlayGame::Canvas().skipButtonAnim->IsShown());
            // Without a ready ad, the rows paid by an ad would have nothing to show and would pass
            // for the wrong reason.
            game.MakeRewardedReady();
            PlayTheWinningPour(game);

            game.app.AdvanceFrames(frames);
            item.tap(game);
            game.app.AdvanceSeconds(3.0);
            EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 5);
            EXPECT_EQ(OverlayGame::Progress().UndoAmount(), item.undo);
            EXPECT_EQ(OverlayGame::Progress().NewFlasksAmount(), item.newFlask);
            EXPECT_EQ(game.RewardedShows(), 0);
            // A status file written after the win would hold the finished board, to be resumed in
            // place of the next level.
            EXPECT_FALSE(ExistsInData("currentLevelStatus"));
            EXPECT_FALSE(GameManager::Instance->touchIsEnabledForLevelElements);
            EXPECT_FALSE(UIHintController::Instance->HintShowing());
            UIResultScreenController& result = *OverlayGame::Canvas().resultScreen;
            ASSERT_TRUE(result.nextLevelButtonAnimation->IsShown());
            // Progress already reads 5 here while the card still names level 4, so the title must
            // stay with the level that was won.
            EXPECT_EQ(result.completedLevelTitleLabel->text(), "LEVEL 4 COMPLETED!");

            game.Tap(*result.nextLevelButtonAnimation);
            ASSERT_TRUE(game.WaitForLevel());  // past the 1.7 s a stray result card would take
            game.app.AdvanceSeconds(0.5);
            EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 5);
            EXPECT_EQ(OverlayGame::Level().levelIndex, 5);
            EXPECT_FALSE(OverlayGame::Level().mustShowSkipButton);
            EXPECT_FALSE(OverlayGame::Canvas().skipButtonAnim->IsShown());
            EXPECT_FALSE(result.completedLevelTitleAnimation->IsShown());
            EXPECT_TRUE(OverlayGame::Canvas().CanvasInteractionEnabled());
            EXPECT_FALSE(ExistsInData("currentLevelStatus.corrupt"));
        }
    }
}

// A rewarded ad asked for just before the winning pour pays out after it: the items it paid stay
// in stock for the next board, and a skip paid that way does not skip the level after the won one.
TEST(GameManagerItems, AnAdAskedForBeforeTheWinPaysWithoutTouchingTheWonLevel) {
    // The reward stays whole because nothing is spent on the won board: undo goes 0 + 5 = 5, where
    // an undo carried out would leave 4, and the extra flask goes 0 + 1 = 1 instead of back to 0.
    // The skip row keeps both stocks as seeded.
    const struct {
        const char* name;
        int undo, newFlask;
        void (*ask)(OverlayGame&);
        int undoAfter, newFlaskAfter;
    } cases[] = {
        {"undo", 0, 1, [](OverlayGame& g) { g.Tap(UndoElement()); }, 5, 1},
        {"extra flask", 9, 0, [](OverlayGame& g) { g.Tap(NewFlaskElement()); }, 9, 1},
        {"skip", 9, 1, [](OverlayGame& g) { g.Tap(*OverlayGame::Canvas().skipButtonAnim); }, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGame game;
        SeedOnePourFromTheWin(c.undo, c.newFlask);
        game.Boot();
        game.MakeRewardedReady();
        c.ask(game);
        PlayTheWinningPour(game);  // within the ad's half-second delay
        game.WatchRewarded();
        ASSERT_EQ(game.RewardedShows(), 1);
        game.app.AdvanceSeconds(3.0);
        // The win itself moved progress from 4 to 5. A skip still carried out by the late reward
        // would make it 6.
        EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 5);
        EXPECT_EQ(OverlayGame::Progress().UndoAmount(), c.undoAfter);
        EXPECT_EQ(OverlayGame::Progress().NewFlasksAmount(), c.newFlaskAfter);
        EXPECT_FALSE(ExistsInData("currentLevelStatus"));
        EXPECT_TRUE(OverlayGame::Canvas().resultScreen->nextLevelButtonAnimation->IsShown());
    }
}

// Leaving the won board before its result card is up (the next level asked for at once) stops the
// result routine: no card, and no gathering of the flasks, over the level that follows.
TEST(GameManagerItems, LeavingTheWonBoardEarlyStopsItsResultCard) {
    OverlayGame game;
    SeedOnePourFromTheWin(9, 1);
    game.Boot();
    PlayTheWinningPour(game);
    // Leaves 0.2 s after the win, long before the 1.7 s at which the card is due, so the result
    // routine is still waiting when the next level is requested.
    game.app.AdvanceSeconds(0.2);
    GameManager::Instance->GoToNextLevel(false);
    ASSERT_TRUE(game.WaitForLevel());
    // Two more seconds on the new level run past the 1.7 s, so a routine that had survived the
    // change would have raised its card by now.
    game.app.AdvanceSeconds(2.0);
    EXPECT_FALSE(OverlayGame::Canvas().resultScreen->completedLevelTitleAnimation->IsShown());
    // Touch on the flasks and input on the canvas must both be back on: the win turns the first
    // off, and a leftover routine must not keep the new level locked.
    EXPECT_TRUE(GameManager::Instance->touchIsEnabledForLevelElements);
    EXPECT_TRUE(OverlayGame::Canvas().CanvasInteractionEnabled());
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 5);
}
