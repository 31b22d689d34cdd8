// Plays the game as a player would, for soak tests and demos: it solves the level in play and
// taps the moves as real touches through the frame loop (a tap on the flask to pour from, a tap
// on the flask to pour into), waiting for both flasks to be free before each move. When the level
// is won it waits for the result screen's next-level button to come in and taps it at its screen
// point, until it has played the levels it was asked for.
//
// The solver is given by the caller (the level tool's solver in the game and its tests), so the
// game itself does not depend on the level tools. A tap that does not do what was planned (the
// board moved on in another way) makes the driver solve the board anew from where it stands.
//
// On request it also uses the undo item, as a player who changes their mind would: on every N-th
// level, once a pour has been accepted and the board is at rest, it taps the undo button at its
// screen point. With undos in stock the undo happens at once; with none the button asks for a
// rewarded ad, which the driver sits out like any full-screen card (its reward pays and undoes).
// Whatever came of the tap (an undo, a paid ad, or no ad within the button's wait), the driver
// waits a bounded time for the game to settle, solves the board as it stands and plays on: a
// missing ad never fails a level.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Scripts/FlaskData.h"

class Flask;
class LevelController;

class AutoplayDriver : public Platform::Component {
public:
    struct Move {
        int from = 0;
        int to = 0;
    };
    // Moves that win the board from the given state (indices into it), or nullopt when there is
    // none.
    using Solver = std::function<std::optional<std::vector<Move>>(const std::vector<FlaskData>&)>;

    // What came of a tap on the undo button.
    enum class ItemUse {
        none,              // no tap on this level
        undoFromStock,     // an undo from the stock, at once
        undoPaidByAd,      // a rewarded ad was shown and its reward paid the undo
        adWithoutReward,   // a rewarded ad was shown but closed without its reward
        noAdReady,         // no rewarded ad came within the button's wait; nothing happened
        notTaken,          // the tap changed nothing
    };
    static const char* ItemUseText(ItemUse p_use);

    // One level as it was played.
    struct LevelRecord {
        int level = 0;
        int plannedMoves = 0;
        int acceptedPours = 0;
        int taps = 0;
        int solves = 0;
        // The win came inside an accepted pour (the tap that poured completed the last flask).
        bool wonByPour = false;
        ItemUse itemUse = ItemUse::none;
    };

    // Scene data.
    Solver solver;
    int levelsToPlay = 1;
    // Seconds of game time a level may take before the driver gives up on it.
    float levelTimeLimit = 180.0f;
    // Tap the undo item on every N-th level (levels N, 2N, ...), after the first accepted pour;
    // 0 never uses an item.
    int useUndoEveryLevels = 0;

    const std::vector<LevelRecord>& records() const { return _records; }
    bool finished() const { return _state == State::Finished || _state == State::Failed; }
    bool failed() const { return _state == State::Failed; }
    const std::string& failure() const { return _failure; }

    // Raised once when the driver has played every level it was asked for, or has given up.
    Platform::Event<> onFinished;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class State { WaitingForLevel, Playing, UsingItem, WaitingForResult, Finished, Failed };

    void BeginLevel(LevelController& p_controller);
    bool Solve(LevelController& p_controller);
    void PlayStep(LevelController& p_controller);
    bool FlaskIsFree(const Flask& p_flask) const;
    bool Tap(LevelController& p_controller, int p_index);
    void TapNextLevelButton();
    bool UndoWantedNow(const LevelController& p_controller) const;
    bool TapUndoButton();
    void WaitForItemUse(LevelController& p_controller);
    void Fail(const std::string& p_reason);
    void Finish();

    State _state = State::WaitingForLevel;
    int _controllerId = 0;  // the level scene being played (a new controller is a new level)
    std::vector<Move> _moves;
    std::size_t _nextMove = 0;
    // Which tap of the move comes next, and the frame after which its effect is checked.
    enum class Step { TapFrom, CheckSelected, TapTo, CheckPoured } _step = Step::TapFrom;
    std::uint64_t _checkAfterFrame = 0;
    int _retries = 0;
    int _resultTaps = 0;
    double _levelStartTime = 0;
    std::vector<LevelRecord> _records;
    std::string _failure;
    Platform::EventSubscription _touched;

    // The undo tap in progress: what the stock was, what the game and the ad network did since.
    struct ItemTap {
        bool wanted = false;  // this level still has its undo to tap
        int stockBefore = 0;
        std::uint64_t tappedAtFrame = 0;
        std::uint64_t quietSinceFrame = 0;  // the first frame of the current run of frames with nothing going on
        bool sawAdWait = false;
        bool sawAd = false;
        bool adHidden = false;
        bool rewarded = false;
    } _itemTap;
    Platform::EventSubscription _rewardedHidden;
    Platform::EventSubscription _rewardedRewarded;
};
