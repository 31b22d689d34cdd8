// What taps beside the flasks and the keyboard do in the whole game: a tap in a gap puts a lifted
// flask down; Escape, Ctrl+Z, Backspace, Enter and the number keys act as the taps they stand for;
// the settings panel closes on a tap outside it; a button that waited for an ad in vain says why;
// the first hidden-colour level says once what "?" means.
#include "Scripts/UI/KeyboardShortcuts.h"

#include <gtest/gtest.h>

#include <functional>

#include "Platform/Input/Input.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/UI/Label.h"
#include "Scripts/Flask.h"
#include "Scripts/Scriptables/LevelData.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UIHintController.h"
#include "Scripts/UI/UIItemElementController.h"
#include "Scripts/UI/UIResultScreenController.h"
#include "Scripts/UI/UISettingsPanel.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/Util/MultiTargetButton.h"
#include "Support/OverlayGame.h"

using namespace Platform;
using TestSupport::OverlayGame;
using C = E_FillColor;

namespace {

constexpr int kLevel = 4;  // shows its colours, no tutorial

// Ten flasks in two rows, a winnable board: flask 9 (the third of the bottom row)
// is empty, the others can all be picked up.
std::vector<FlaskData> TenFlasks() {
    // Each row lists a flask from its bottom part upwards, with none for the free parts on top.
    // Each of the seven colours appears exactly four times, enough to fill one flask: red, for
    // example, has three parts in the first flask and one at the bottom of the fifth. Keep that
    // balance when editing, or the board can no longer be won.
    const std::vector<std::vector<C>> fills = {
        {C::red, C::red, C::red, C::none},          {C::pink, C::pink, C::pink, C::none},
        {C::orange, C::orange, C::orange, C::none}, {C::yellow, C::yellow, C::yellow, C::none},
        {C::red, C::pink, C::orange, C::yellow},    {C::skyBlue, C::skyBlue, C::skyBlue, C::none},
        {C::darkGreen, C::darkGreen, C::darkGreen, C::none},
        {C::skyBlue, C::darkGreen, C::lightGreen, C::lightGreen},
        {C::none, C::none, C::none, C::none},       {C::lightGreen, C::lightGreen, C::none, C::none},
    };
    std::vector<FlaskData> board;
    for (const auto& fill : fills) board.emplace_back(fill);
    return board;
}

// The static helpers read the running game's singletons, so call them only after Start or Boot has
// brought a level up.
struct KeysGame : OverlayGame {
    // Both saves are written before Boot, because the game reads them while it starts. The closing
    // assertion shows that the level came up with as many flasks as the given board. Being an
    // ASSERT inside a helper, it ends only Start on failure and not the calling test.
    void Start(const std::vector<FlaskData>& p_board, int p_undo = 3) {
        SeedProgress(kLevel, p_undo, 1);
        LevelData level(p_board, {LevelStateRecordData(p_board, 0)});
        // The saved level carries the same number as the seeded progress, so the two files
        // describe one level.
        level.levelIndex = kLevel;
        SaveLoadManager::SaveFile(level.ToJson(), std::string(LevelsDataScriptable::LEVEL_STATUS_FILE_NAME), "Data");
        Boot();
        ASSERT_EQ(Level().flasks.size(), p_board.size());
    }
    // A press is only queued, so frames have to run before the game acts on it. Two frames do not
    // finish a lift or a pour; callers that need the settled state advance the time themselves.
    void Press(Key p_key, bool p_control = false) {
        Input::QueueKeyPress({p_key, p_control});
        app.AdvanceFrames(2);
    }
    static LevelController& Controller() { return *LevelController::Instance; }
    // Null when no flask is lifted, which lets the tests compare it directly with nullptr.
    static Flask* Lifted() { return Controller().currentSelectedFlask.get(); }
    // Counts from zero while the keys count from one: key 3 belongs to Nth(2), and key 0 to
    // Nth(9). An index outside the level throws instead of reading past the end.
    static Flask* Nth(int p_index) { return Controller().levelFlasks.at(static_cast<std::size_t>(p_index)).get(); }
    // A point on the screen between the first two flasks of the top row, below their mouths.
    static Vec2 GapBetweenFirstTwo() {
        const Vec2 a = *Controller().ScreenPointOfFlask(0), b = *Controller().ScreenPointOfFlask(1);
        return (a + b) * 0.5f;
    }
    static UIHintController& Hint() { return *UIHintController::Instance; }
};

}  // namespace

TEST(KeyboardShortcuts, TapsInGapsAndKeysLiftAndPutDownFlasksAsTapsOnThemDo) {
    KeysGame game;
    game.Start(TenFlasks());
    LevelController& level = KeysGame::Controller();
    const std::vector<Flask*> order = level.FlasksInReadingOrder();
    ASSERT_EQ(order.size(), 10u);
    // Everything below relies on this: the index in levelFlasks is also the place in reading
    // order, so a number key and Nth can be matched by simple counting.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], KeysGame::Nth(i)) << "rows top first, left to right";
    EXPECT_GT(order[0]->referencePosition.y, order[9]->referencePosition.y);

    struct Step {
        const char* what;
        std::function<void()> act;
        int liftedIndex;  // -1: none
    };
    // The steps share one game, and each starts from what the one before left behind. "Escape",
    // for instance, proves something only because key 3 has just lifted a flask. Inserting or
    // reordering steps changes what the later ones test.
    const std::vector<Step> steps = {
        {"tap flask 1", [&] { game.TapFlask(0); }, 0},
        {"tap in the gap beside it", [&] { game.TapAt(KeysGame::GapBetweenFirstTwo()); }, -1},
        {"tap in the gap with nothing lifted", [&] { game.TapAt(KeysGame::GapBetweenFirstTwo()); }, -1},
        {"key 3", [&] { game.Press(Key::Digit3); }, 2},
        {"Escape", [&] { game.Press(Key::Escape); }, -1},
        {"key 0 lifts the tenth", [&] { game.Press(Key::Digit0); }, 9},
        {"Escape again", [&] { game.Press(Key::Escape); }, -1},
        {"key 9: the ninth is empty and cannot be picked up", [&] { game.Press(Key::Digit9); }, -1},
        {"key 2", [&] { game.Press(Key::Digit2); }, 1},
        {"key 2 again puts it down, as a second tap does", [&] { game.Press(Key::Digit2); }, -1},
        {"key 1, then a tap on the far background", [&] {
             // Two actions in one step: the press runs its frames first, so flask 1 is already
             // lifted when the tap lands in the corner of the screen.
             game.Press(Key::Digit1);
             game.TapAt({5, 5});
         }, -1},
        {"tap on the undo button with a flask lifted: the button acts, not the gap", [&] {
             // No earlier step pours, so there is no move to take back, and the fifth flask must
             // simply stay lifted.
             game.TapFlask(4);
             game.Tap(*OverlayGame::Canvas().topBarController->undoButtonAnim);
         }, 4},
    };
    for (const Step& step : steps) {
        step.act();
        // Gives the lift or the descent time to end, since the heights below are compared to
        // within a thousandth of a unit.
        game.app.AdvanceSeconds(0.3);
        Flask* lifted = KeysGame::Lifted();
        EXPECT_EQ(lifted, step.liftedIndex < 0 ? nullptr : KeysGame::Nth(step.liftedIndex)) << step.what;
        // All ten heights are checked, not just the selected flask's, so a flask left hanging
        // after losing the selection is caught as well. After key 3, the third must stand 0.15
        // above its reference position and the other nine exactly on theirs.
        for (int i = 0; i < 10; ++i) {
            Flask* flask = KeysGame::Nth(i);
            const float slotY = flask->referencePosition.y + (flask == lifted ? 0.15f : 0.0f);
            EXPECT_NEAR(flask->transform().localPosition().y, slotY, 1e-3f) << step.what << ": flask " << i + 1;
        }
    }
}

TEST(KeyboardShortcuts, NumberKeysPourLikeTapsAndUndoKeysGoThroughTheUndoButton) {
    KeysGame game;
    game.Start(TenFlasks());
    // An undo needs a rewarded ad ready even with undos in stock; without one the key would only
    // start the button's wait, as the next test shows.
    game.MakeRewardedReady();
    const std::string start = OverlayGame::Board();
    game.Press(Key::Digit1);
    game.Press(Key::Digit9);  // the empty one
    game.app.AdvanceSeconds(2.5);
    const std::string poured = OverlayGame::Board();
    // Without a real pour the later comparisons with the starting board would pass for nothing, so
    // the test stops here.
    ASSERT_NE(poured, start);

    game.Press(Key::Z);  // Z alone is no shortcut
    EXPECT_EQ(OverlayGame::Board(), poured);
    game.Press(Key::Z, true);
    EXPECT_EQ(OverlayGame::Board(), start) << "Ctrl+Z undid the pour";
    // The seeded stock of 3 drops by one for each undo that goes through: 2 here, and 1 after
    // Backspace.
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 2);
    game.app.AdvanceSeconds(0.5);  // the undone liquid slides back before the flasks take taps again

    game.Press(Key::Digit1);
    game.Press(Key::Digit9);
    game.app.AdvanceSeconds(2.5);
    // Repeating the same pour from the restored board must give the same text, which also shows
    // that the first undo left nothing behind.
    ASSERT_EQ(OverlayGame::Board(), poured);
    game.Press(Key::Backspace);
    EXPECT_EQ(OverlayGame::Board(), start) << "Backspace undid it too";
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 1);
}

TEST(KeyboardShortcuts, AnUndoKeyWithNoAdReadyWaitsAsTheButtonDoesThenSaysWhyNothingHappened) {
    KeysGame game;
    // Nine undos in stock and no ad made ready, so a refusal can only come from the missing ad and
    // not from an empty stock.
    game.Start(TenFlasks(), 9);
    game.Press(Key::Digit1);
    game.Press(Key::Digit9);
    game.app.AdvanceSeconds(2.5);
    const std::string poured = OverlayGame::Board();
    UIItemElementController& undo = *OverlayGame::Canvas().topBarController->undoLevelButtonElement;

    game.Press(Key::Z, true);
    EXPECT_TRUE(undo.IsWaitingForAd());
    // The explanation must not come early: while the button still waits, the ad may yet arrive.
    EXPECT_EQ(KeysGame::Hint().LineText(), "");
    game.Press(Key::Z, true);  // the waiting button takes no taps, nor keys
    // Runs just past the longest wait, so the button has given up by the time it is checked.
    game.app.AdvanceSeconds(UIItemElementController::MAX_AD_WAIT_SECONDS + 0.2);
    EXPECT_FALSE(undo.IsWaitingForAd());
    EXPECT_EQ(OverlayGame::Board(), poured) << "the rule stands: no ad, no undo";
    // A wait that ends in vain costs nothing: all 9 undos are still there.
    EXPECT_EQ(OverlayGame::Progress().UndoAmount(), 9);
    EXPECT_EQ(KeysGame::Hint().LineText(), UIHintController::kNoAdText);
    game.app.AdvanceSeconds(UIHintController::kNoAdLineSeconds + 0.6);
    EXPECT_EQ(KeysGame::Hint().LineText(), "") << "the line passes";
}

TEST(KeyboardShortcuts, TheSettingsPanelClosesOnEscapeOrATapOutsideAndKeepsTheLiftedFlask) {
    KeysGame game;
    game.Start(TenFlasks());
    UISettingsPanel& settings = *UISettingsPanel::Instance;
    game.TapFlask(0);
    ASSERT_EQ(KeysGame::Lifted(), KeysGame::Nth(0));

    game.Tap(*settings.gearButton);
    ASSERT_TRUE(settings.IsOpen());
    // Flask 1 is lifted, so a key that got through would act as a tap on flask 2 and disturb the
    // selection.
    game.Press(Key::Digit2);
    EXPECT_EQ(KeysGame::Lifted(), KeysGame::Nth(0)) << "the open panel holds the level's keys";
    // Escape also puts a lifted flask down when no panel is open. Here the panel comes first and
    // uses up the press.
    game.Press(Key::Escape);
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_EQ(KeysGame::Lifted(), KeysGame::Nth(0)) << "one Escape closes the panel only";

    game.Tap(*settings.gearButton);
    ASSERT_TRUE(settings.IsOpen());
    // Over a flask of the bottom row, below the card.
    const Vec2 belowTheCard = *KeysGame::Controller().ScreenPointOfFlask(9);
    // With flask 1 still lifted, a tap that reached the tenth flask would count as choosing where
    // to pour.
    game.TapAt(belowTheCard);
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_EQ(KeysGame::Lifted(), KeysGame::Nth(0)) << "the closing tap does not reach the flask below";
}

TEST(KeyboardShortcuts, EnterOnTheResultScreenGoesToTheNextLevel) {
    KeysGame game;
    OverlayGame::SeedProgress(7, 9, 1);
    // Boots straight from the seeded progress instead of through Start, since this test needs no
    // particular board.
    game.Boot();
    game.Press(Key::Enter);
    EXPECT_EQ(OverlayGame::Progress().CurrentLevel(), 7) << "no result screen, nothing to confirm";
    // Completes the level directly, without playing it, to bring up the result screen.
    GameManager::Instance->LevelCompleted();
    UIResultScreenController& result = *OverlayGame::Canvas().resultScreen;
    // Stops at 2.6 seconds, when the result sequence is under way but its button is not yet shown.
    // The further 0.6 seconds below bring the button in.
    game.app.AdvanceSeconds(1.7 + 0.8 + 0.1);
    game.Press(Key::Enter);
    // Accepting the button switches canvas interaction off, as the last press shows, so
    // interaction still being on means this early Enter was ignored.
    EXPECT_TRUE(OverlayGame::Canvas().CanvasInteractionEnabled()) << "the button has not come in yet";
    game.app.AdvanceSeconds(0.6);
    ASSERT_TRUE(result.nextLevelButtonAnimation->IsShown());
    game.Press(Key::Enter);
    EXPECT_FALSE(OverlayGame::Canvas().CanvasInteractionEnabled());
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_EQ(OverlayGame::Canvas().currentLevelTitleText->text(), "LEVEL 8");
}

TEST(KeyboardShortcuts, TheFirstHiddenColourLevelSaysOnceWhatTheQuestionMarkMeans) {
    KeysGame game;
    OverlayGame::SeedProgress(5, 3, 1);
    game.Boot();
    ASSERT_TRUE(OverlayGame::Level().isIncognitoLevel);
    EXPECT_EQ(KeysGame::Hint().LineText(), UIHintController::kHiddenColoursText);
    // The stored preference, and not the running scene, remembers that the line was shown; 0 is
    // the default for a player who has not seen it.
    EXPECT_EQ(Preferences::GetInt(UIHintController::kHiddenColoursExplainedKey, 0), 1);
    game.app.AdvanceSeconds(UIHintController::kHiddenColoursLineSeconds + 0.6);
    EXPECT_EQ(KeysGame::Hint().LineText(), "");

    // Restarting brings the same hidden-colour level up again, the very case in which the line
    // would return if it were not remembered.
    game.Tap(*OverlayGame::Canvas().topBarController->restartLevelButtonElement);
    ASSERT_TRUE(game.WaitForLevel());
    game.app.AdvanceSeconds(1.0);
    EXPECT_EQ(KeysGame::Hint().LineText(), "") << "said once, not at every start of the level";
}
