// The session controller: runs the boot sequence (local data, credentials, SDKs, then the game
// scene), the level flow (win, result, next level) and the item operations (restart, undo, extra
// flask, skip). Lives in the boot scene and survives every scene load; every level, the first
// included, is shown by loading "GameScene" afresh.
//
// Every path that leaves the board in play (restart, skip, next level) first switches the level's
// touches off and drops the selection, so that no tap in the second before the reload can pour
// into a board whose saved state has just been deleted.
//
// The board is in play from its set-up by the level controller until the winning pour, a restart,
// a skip or the move to the next level. Outside it no item acts, whether tapped or paid by a
// rewarded ad: the item buttons are still on screen for a moment while they hide, and an ad asked
// for just before the win pays out after it. A paid item then stays in stock for the next board.
// Leaving the board also stops the win's result routine, so that no result card comes up over
// the board that follows.
#pragma once

#include <cstdint>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"

enum class E_GameEnvironmentType : std::int32_t { none = 0, Production = 1, Development = 2 };
std::string_view EnumName(E_GameEnvironmentType p_type);
// The environment named by the build settings ("Production", "Development"; anything else none).
E_GameEnvironmentType GameEnvironmentFromName(std::string_view p_name);

// The kind of an item button of the game screen.
enum class E_ItemButtonType : std::int32_t { none = 0, restart = 1, undo = 2, newFlask = 3 };
std::string_view EnumName(E_ItemButtonType p_type);

class GameManager : public Platform::Component {
public:
    static constexpr float LEVEL_COMPLETED_RESULT_DELAY = 1.7f;
    static constexpr float LEVEL_COMPLETED_SOUND_DELAY = 0.4f;
    static constexpr float START_LEVEL_DELAY = 1.0f;
    static constexpr float BOOT_STEP_DELAY = 0.25f;
    static constexpr float BACKEND_START_TOLERANCE = 3.0f;
    // For measuring the boot only (decant --measure-boot-without-fixed-waits): the boot goes
    // through its two BOOT_STEP_DELAY pauses without waiting. Never set on a player's path.
    static inline bool skipFixedBootWaitsForMeasurement = false;

    static inline Platform::ContextInstance<GameManager> Instance;

    // Scene data.
    E_GameEnvironmentType gameEnvironmentType = E_GameEnvironmentType::none;

    bool touchIsEnabledForLevelElements = false;
    Platform::RoutineHandle _levelCompletedCoroutine;
    Platform::RoutineHandle startLevelCoroutine;

    Platform::Routine C_InitGame();
    // Runs inside the pour that completed the last needed flask.
    void LevelCompleted();
    void GoToNextLevel(bool p_showInterstitial);
    Platform::Routine C_StartLevelCoroutine(bool p_showSkipLevelButton);
    void ToggleEnableTouchForLevelElements(bool p_enabled) { touchIsEnabledForLevelElements = p_enabled; }
    // The board takes taps, items and skips (see the header comment).
    bool BoardInPlay() const { return touchIsEnabledForLevelElements; }

    // Item operations. The item buttons call ItemButtonClicked: restart at any time, undo and the
    // extra flask only while a rewarded ad is ready. With no stock left, undo and the extra flask
    // ask for the rewarded ad of their type, whose reward adds stock and calls them again.
    void ItemButtonClicked(E_ItemButtonType p_itemButtonType);
    // Starts the level again from its template; from then on the level offers the skip button.
    // False, doing nothing, when no board is in play.
    bool TryingToUseRestartLevel();
    // True when a move was undone.
    bool TryToUseUndo();
    // True when a flask was added. A level that already has the most flasks a level may hold gets
    // none (its saved state could not be read back) and keeps the item.
    bool TryToUseNewFlask();
    // The skip button: with a rewarded ad ready, hides the button, clears the skip flag and asks for
    // the skip ad (its reward calls CompleteSkippedLevel(false)); with none, skips at once.
    void SkipLevel();
    // Sends the completed-levels event for the level in play, records it as completed, drops its
    // saved state and goes on to the next level (the skip ad's reward calls it with false). Does
    // nothing when no board is in play: a level won while the skip ad was coming is not skipped
    // again.
    void CompleteSkippedLevel(bool p_showInterstitial);

    // The boot routine has loaded "GameScene" (the scene load itself lands at the frame's end).
    bool bootFinished() const { return _bootFinished; }

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Platform::Routine C_LevelCompleted();
    void StartNextLevel();
    // The board in play is about to be discarded: no tap on it may pour any more, and the win's
    // result routine, if one still runs, is stopped.
    void StopLevelTouches();
    // False, with a log line naming the refused operation, when no board is in play.
    bool RefuseOutsideTheBoard(std::string_view p_operation) const;

    bool _bootFinished = false;
};
