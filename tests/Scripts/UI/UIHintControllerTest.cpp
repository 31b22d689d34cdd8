// The hint and the dead-end notice in the whole game, on boards seeded as the saved level state a
// player would resume.
#include "Scripts/UI/UIHintController.h"

#include <gtest/gtest.h>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/UI/Label.h"
#include "Scripts/Flask.h"
#include "Scripts/Scriptables/LevelData.h"
#include "Scripts/Solver/LevelSolver.h"
#include "Scripts/UI/IntroTutorial3dElements.h"
#include "Scripts/UI/UIIntroTutorial.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Support/LogCapture.h"
#include "Support/OverlayGame.h"

using namespace Platform;
using TestSupport::OverlayGame;
using C = E_FillColor;
using Help = UIHintController::Help;

namespace {

constexpr int kLevel = 4;  // shows its colours, no tutorial

std::vector<FlaskData> Board(std::vector<std::vector<E_FillColor>> p_flasks) {
    std::vector<FlaskData> board;
    for (auto& fill : p_flasks) board.emplace_back(fill);
    return board;
}

// Three pours to win; its first pour has to go into the empty flask.
const std::vector<FlaskData> kSolvable = Board({{C::red, C::red, C::pink, C::pink},
                                                {C::pink, C::pink, C::red, C::red},
                                                {C::none, C::none, C::none, C::none}});
// Two full flasks and no move at all: only an extra flask opens a way (there is nothing to undo).
const std::vector<FlaskData> kStuck = Board({{C::red, C::red, C::pink, C::pink}, {C::pink, C::pink, C::red, C::red}});

// Two boards one pour apart: the first still wins, the second (every flask's top blocked or
// leading nowhere) does not, though pours remain. One undo opens a way out.
const std::vector<FlaskData> kBeforeTheSlip = Board({{C::orange, C::pink, C::none, C::none},
                                                     {C::yellow, C::skyBlue, C::skyBlue, C::darkGreen},
                                                     {C::orange, C::orange, C::none, C::none},
                                                     {C::yellow, C::none, C::none, C::none},
                                                     {C::pink, C::orange, C::darkGreen, C::darkGreen},
                                                     {C::pink, C::skyBlue, C::yellow, C::none},
                                                     {C::pink, C::yellow, C::darkGreen, C::skyBlue}});
const std::vector<FlaskData> kAfterTheSlip = Board({{C::orange, C::pink, C::none, C::none},
                                                    {C::yellow, C::skyBlue, C::skyBlue, C::darkGreen},
                                                    {C::orange, C::orange, C::none, C::none},
                                                    {C::yellow, C::yellow, C::none, C::none},
                                                    {C::pink, C::orange, C::darkGreen, C::darkGreen},
                                                    {C::pink, C::skyBlue, C::none, C::none},
                                                    {C::pink, C::yellow, C::darkGreen, C::skyBlue}});

// The saved state a player resuming this board at kLevel would have (the undo snapshots, oldest
// first, end with the board itself).
void SeedBoard(const std::vector<FlaskData>& p_board, const std::vector<std::vector<FlaskData>>& p_earlier = {}) {
    std::vector<LevelStateRecordData> records;
    for (const auto& earlier : p_earlier) records.emplace_back(earlier, 0);
    records.emplace_back(p_board, 0);
    LevelData level(p_board, records);
    level.levelIndex = kLevel;
    SaveLoadManager::SaveFile(level.ToJson(), std::string(LevelsDataScriptable::LEVEL_STATUS_FILE_NAME), "Data");
}

struct HintGame : OverlayGame {
    void Start(const std::vector<FlaskData>& p_board, int p_newFlasks = 0, const std::vector<std::vector<FlaskData>>& p_earlier = {}) {
        SeedProgress(kLevel, 3, p_newFlasks);
        SeedBoard(p_board, p_earlier);
        Boot();
        ASSERT_EQ(Board(), BoardText(p_board));
        ASSERT_TRUE(Hint().BoardAnswered());
    }
    static std::string BoardText(const std::vector<FlaskData>& p_board) {
        std::string text;
        for (const auto& flask : p_board) {
            for (E_FillColor c : flask.fill) text += std::to_string(static_cast<int>(c)) + ",";
            text += "|";
        }
        return text;
    }
    static UIHintController& Hint() { return *UIHintController::Instance; }
    static IntroTutorial3dElements& Hand() { return *Canvas().introTutorial->tutorial3dElements; }
    void TapHint() { Tap(*Hint().hintButton); }
    static std::vector<FlaskData> BoardNow() {
        std::vector<FlaskData> board;
        for (const auto& flask : Level().flasks) board.push_back(*flask);
        return board;
    }
    static Transform& FlaskTransform(int p_index) {
        return LevelController::Instance->levelFlasks[static_cast<std::size_t>(p_index)]->transform();
    }
};

// The move is the first of some shortest winning line: after it, one pour fewer is needed.
void ExpectFirstMoveOfAShortestLine(const std::vector<FlaskData>& p_board, LevelTools::SolverMove p_move) {
    const auto before = LevelTools::LevelSolver::Solve(p_board);
    ASSERT_EQ(before.status, LevelTools::SolveStatus::Solved);
    std::vector<FlaskData> after = p_board;
    const auto pour = PlanPour(after[p_move.from], false, after[p_move.to], false);
    ASSERT_TRUE(pour.has_value());
    after[p_move.to].FillWith(pour->color, pour->amount);
    after[p_move.from].RemoveTopColor(pour->amount);
    const auto rest = LevelTools::LevelSolver::Solve(after);
    const std::size_t left = rest.status == LevelTools::SolveStatus::AlreadySolved ? 0 : rest.moves.size();
    EXPECT_EQ(left + 1, before.moves.size());
}

}  // namespace

TEST(UIHintController, TheFreeHintPointsFromSourceToReceiverUntilThePourThenTheNextOneIsAnAd) {
    HintGame game;
    game.Start(kSolvable);
    UIHintController& hint = HintGame::Hint();
    EXPECT_FALSE(hint.NoticeShowing()) << "a winnable board gets no warning";
    EXPECT_TRUE(hint.FreeHintAvailable());
    EXPECT_EQ(hint.badgeLabel->text(), "FREE");

    game.TapHint();
    ASSERT_TRUE(hint.HintShowing());
    const LevelTools::SolverMove move = hint.ShownMove();
    ExpectFirstMoveOfAShortestLine(kSolvable, move);
    EXPECT_EQ(move.to, 2) << "the first pour of every winning line goes into the empty flask";
    EXPECT_EQ(HintGame::Hand().handTarget(), &HintGame::FlaskTransform(move.from)) << "the hand starts at the source";
    game.app.AdvanceSeconds(UIHintController::kHandAtSourceSeconds + 0.1);
    EXPECT_EQ(HintGame::Hand().handTarget(), &HintGame::FlaskTransform(move.to)) << "then glides to the receiver";
    EXPECT_FALSE(hint.FreeHintAvailable());
    EXPECT_EQ(hint.badgeLabel->text(), "AD");
    EXPECT_EQ(game.RewardedShows(), 0);

    game.TapFlask(move.from);
    EXPECT_TRUE(hint.HintShowing()) << "lifting a flask leaves the board as it was";
    game.TapFlask(move.to);
    EXPECT_FALSE(hint.HintShowing()) << "the pour changed the board";
    EXPECT_EQ(HintGame::Hand().handTarget(), nullptr);
    game.app.AdvanceSeconds(2.5);

    // The second hint of the level: with no ad ready the button waits, as the item buttons do.
    game.TapHint();
    EXPECT_FALSE(hint.HintShowing());
    EXPECT_TRUE(hint.adWait->IsWaitingForAd());
    game.MakeRewardedReady();
    game.app.AdvanceSeconds(1.1);
    EXPECT_FALSE(hint.adWait->IsWaitingForAd());
    game.TapHint();
    EXPECT_FALSE(hint.HintShowing()) << "nothing before the ad has paid";
    game.WatchRewarded();
    EXPECT_EQ(game.RewardedShows(), 1);
    ASSERT_TRUE(hint.HintShowing());
    ExpectFirstMoveOfAShortestLine(HintGame::BoardNow(), hint.ShownMove());

    // The free hint is one per level: a restart does not give it back.
    game.Tap(*OverlayGame::Canvas().topBarController->restartLevelButtonElement);
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_FALSE(hint.HintShowing());
    EXPECT_FALSE(hint.FreeHintAvailable());
    EXPECT_EQ(hint.badgeLabel->text(), "AD");
}

TEST(UIHintController, ASpentFreeHintSurvivesARestartAndAQuitMidLevel) {
    HintGame game;
    game.Start(kSolvable);
    game.TapHint();
    ASSERT_TRUE(HintGame::Hint().HintShowing());
    game.Tap(*OverlayGame::Canvas().topBarController->restartLevelButtonElement);
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_FALSE(HintGame::Hint().FreeHintAvailable()) << "a restart keeps it spent";
    Preferences::Reload();  // the next run reads the file again
    EXPECT_FALSE(HintGame::Hint().FreeHintAvailable()) << "and so does a relaunch";
}

TEST(UIHintController, AStuckBoardWarnsNamesTheExtraFlaskAndSpendsNoHint) {
    HintGame game;
    game.Start(kStuck, 1);
    UIHintController& hint = HintGame::Hint();
    ASSERT_TRUE(hint.NoticeShowing());
    EXPECT_EQ(hint.NoticeHelp(), Help::ExtraFlask);
    EXPECT_NE(hint.NoticeText().find("extra flask"), std::string::npos) << hint.NoticeText();

    game.MakeRewardedReady();
    game.TapHint();
    EXPECT_FALSE(hint.HintShowing());
    EXPECT_TRUE(hint.NoticeShowing());
    EXPECT_TRUE(hint.FreeHintAvailable()) << "a hint with no move to show is not spent";
    EXPECT_EQ(game.RewardedShows(), 0);

    // The extra flask opens a way: the notice goes and does not come back.
    game.Tap(*OverlayGame::Canvas().topBarController->newFlaksLevelButtonElement);
    ASSERT_EQ(OverlayGame::Level().flasks.size(), 3u);
    EXPECT_FALSE(hint.NoticeShowing());
    game.app.AdvanceSeconds(1.0);
    EXPECT_TRUE(hint.BoardAnswered());
    EXPECT_FALSE(hint.NoticeShowing());
}

TEST(UIHintController, AStuckBoardOnePourAfterAWinnableOneNamesUndoAndTheUndoClearsIt) {
    HintGame game;
    game.Start(kAfterTheSlip, 1, {kBeforeTheSlip});
    UIHintController& hint = HintGame::Hint();
    ASSERT_TRUE(hint.NoticeShowing());
    EXPECT_EQ(hint.NoticeHelp(), Help::Undo) << "one undo is named before the extra flask";
    EXPECT_EQ(hint.NoticeText(), UIHintController::NoticeTextFor(Help::Undo, 1));

    game.MakeRewardedReady();
    game.Tap(*OverlayGame::Canvas().topBarController->undoLevelButtonElement);
    ASSERT_EQ(OverlayGame::Board(), HintGame::BoardText(kBeforeTheSlip));
    game.app.AdvanceSeconds(1.0);
    EXPECT_TRUE(hint.BoardAnswered());
    EXPECT_FALSE(hint.NoticeShowing());
}

TEST(UIHintController, AnAnswerAboutABoardThatHasSinceChangedNeverShows) {
    HintGame game;
    game.Start(kSolvable);
    UIHintController& hint = HintGame::Hint();
    game.TapHint();
    ASSERT_TRUE(hint.HintShowing());

    // The board turns stuck (three full flasks, no move): its answer is queued...
    std::vector<std::shared_ptr<FlaskData>>& flasks = OverlayGame::Level().flasks;
    const auto setBoard = [&](const std::vector<FlaskData>& p_board) {
        for (std::size_t i = 0; i < flasks.size(); ++i) flasks[i]->fill = p_board[i].fill;
    };
    setBoard(Board({{C::red, C::pink, C::yellow, C::red}, {C::pink, C::yellow, C::red, C::pink}, {C::yellow, C::red, C::pink, C::yellow}}));
    game.app.AdvanceFrames(1);
    EXPECT_FALSE(hint.HintShowing()) << "the board changed";
    ASSERT_FALSE(hint.BoardAnswered()) << "the answer is queued for the next frame";

    // ...and before it lands, the board changes again to one with a way out.
    setBoard(kSolvable);
    LogCapture log;
    for (int frame = 0; frame < 30; ++frame) {
        game.app.AdvanceFrames(1);
        EXPECT_FALSE(hint.NoticeShowing()) << "frame " << frame;
    }
    EXPECT_TRUE(hint.BoardAnswered());
    EXPECT_FALSE(log.Contains("No winning line")) << "the stuck board's answer was dropped";
}

TEST(UIHintController, TheNoticeNamesItsHelpCalmlyAndShortly) {
    for (const auto& [help, moves, expected] : std::vector<std::tuple<Help, int, std::string>>{
             {Help::Undo, 1, "No way out from here. Try an undo."},
             {Help::Undo, 3, "No way out from here. Undo 3 moves."},
             {Help::ExtraFlask, 0, "No way out from here. Try an extra flask."},
             {Help::Restart, 0, "No way out from here. Try a restart."},
         }) {
        EXPECT_EQ(UIHintController::NoticeTextFor(help, moves), expected);
    }
}

// The hint's hand goes from source to receiver a few times, then rests at the source with its glow
// at the low; a touch anywhere starts both again, and the hint stays the same.
TEST(UIHintController, AShownHintRestsAfterAFewRoundsAndATouchStartsItAgain) {
    HintGame game;
    game.Start(kSolvable);
    UIHintController& hint = HintGame::Hint();
    game.TapHint();
    ASSERT_TRUE(hint.HintShowing());
    const LevelTools::SolverMove move = hint.ShownMove();
    EXPECT_TRUE(hint.HintAnimating());
    const double round = UIHintController::kHandAtSourceSeconds + UIHintController::kHandAtReceiverSeconds;
    game.app.AdvanceSeconds(UIHintController::kHintRoundsBeforeRest * round + 0.1);
    EXPECT_FALSE(hint.HintAnimating());
    EXPECT_FALSE(HintGame::Hand().HandBobbing());
    ASSERT_TRUE(hint.HintShowing());
    EXPECT_EQ(HintGame::Hand().handTarget(), &HintGame::FlaskTransform(move.from)) << "it rests at the source";

    game.TapFlask(move.to);  // lifts the receiver: the board stays as it was
    ASSERT_TRUE(hint.HintShowing());
    EXPECT_TRUE(hint.HintAnimating());
    EXPECT_EQ(hint.ShownMove().from, move.from);
    EXPECT_EQ(hint.ShownMove().to, move.to);
}
