/*
 * Boots the game once as a routine, then carries the player from level to level and spends the
 * items used on a board. One flag, touchIsEnabledForLevelElements, says whether a board is in
 * play; the item, restart and skip operations test it first, and StopLevelTouches clears it. Won,
 * skipped and restarted levels all end in C_StartLevelCoroutine, which loads the level data and
 * then the scene. The saved level state is deleted before the progress moves on, and two routine
 * handles keep the result display and the level start from running twice.
 */
#include "Scripts/GameManager.h"

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/EventsManager/EventsManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Scriptables/PlayerProgressSO.h"
#include "Scripts/UI/MainGameCanvasManager.h"
#include "Scripts/UI/UIElementAnimation.h"
#include "Scripts/UI/UITopPanelController.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;

std::string_view EnumName(E_GameEnvironmentType p_type) {
    switch (p_type) {
        case E_GameEnvironmentType::none: return "none";
        case E_GameEnvironmentType::Production: return "Production";
        case E_GameEnvironmentType::Development: return "Development";
    }
    return "unknown";
}

// The match is exact and case-sensitive, so "production" gives none. Start restricts the log for
// Production alone, so a misspelt name leaves logging as it is in Development.
E_GameEnvironmentType GameEnvironmentFromName(std::string_view p_name) {
    if (p_name == "Production") return E_GameEnvironmentType::Production;
    if (p_name == "Development") return E_GameEnvironmentType::Development;
    return E_GameEnvironmentType::none;
}

std::string_view EnumName(E_ItemButtonType p_type) {
    switch (p_type) {
        case E_ItemButtonType::none: return "none";
        case E_ItemButtonType::restart: return "restart";
        case E_ItemButtonType::undo: return "undo";
        case E_ItemButtonType::newFlask: return "newFlask";
    }
    return "unknown";
}

namespace {

void PlaySound(E_SoundType p_sound) {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(p_sound);
}

void HideSkipButton() {
    MainGameCanvasManager* canvas = MainGameCanvasManager::Instance;
    if (canvas && canvas->skipButtonAnim) canvas->skipButtonAnim->Show(false, 0, false);
}

// Only asks for the ad; nothing is granted here. Callers report failure at once, and the reward
// arrives later by a separate call.
void RequestRewardedAd(E_RewardedAdType p_type) {
    if (AdsManager* ads = AdsManager::Instance) {
        ads->ShowRewardedAd(p_type);
        return;
    }
    Log::Warning(Format("[GameManager][RequestRewardedAd] No ad manager: the {0} ad is not shown", static_cast<int>(p_type)));
}

}  // namespace

void GameManager::Awake() { Instance = this; }

void GameManager::Start() {
    // Set before the boot routine starts, so that the filter already applies to the routine's own
    // log lines.
    if (gameEnvironmentType == E_GameEnvironmentType::Production) Log::SetFilter(LogFilter::ExceptionsOnly);
    Instance = this;
    // The boot and level-start routines run on this component and load scenes themselves, so its
    // object has to outlive those loads.
    DontDestroyOnLoad(&gameObject());
    Application::SetTargetFrameRate(60);
    Application::SetScreenSleepAllowed(false);
    StartRoutine(C_InitGame());
}

void GameManager::OnDisable() {
    if (_levelCompletedCoroutine.IsRunning()) _levelCompletedCoroutine.Stop();
}

void GameManager::OnDestroy() {
    // Cleared only while it still points here, so that destroying an old manager does not
    // unregister a newer one.
    if (Instance == this) Instance = nullptr;
}

Routine GameManager::C_InitGame() {
    DataManager* data = DataManager::Instance;
    if (!data) {
        Log::Error("[GameManager][C_InitGame] No DataManager in the boot scene: the game cannot load");
        // Ends the boot for good: no scene is loaded and bootFinished() stays false.
        co_return;
    }
    co_await data->C_LoadLocalData();
    co_await data->LoadPlayerDataAsync();

    // The backend never fails the boot: without an answer within the tolerance the game goes on
    // offline, and queued requests go out at the next start-up that reaches it.
    if (APIManager::Instance) {
        co_await APIManager::LoadQueue();
        // The callback only writes log lines; whatever status it reports, the boot goes on once
        // this await returns.
        co_await APIManager::InitializeAsync(
            [](ConnectionStatus p_status) {
                const std::string since = ToText(Time::unscaledTimeAsDouble());
                Log::Info(Format("[LoadingSceneManager][{0}] p_status.APIError {1}", since, p_status.APIError));
                if (p_status.UpdateType == E_UpdateType::NotForced) {
                    Log::Info("<color=red>[LoadSystem] NOT FORCED UPDATE</color>");
                } else if (p_status.UpdateType == E_UpdateType::Forced) {
                    Log::Info("<color=red>[LoadSystem]CANCELED LOAD</color>");
                } else if (p_status.APIError == E_APIError::authentication_failure) {
                    Log::Info(Format("[LoadingSceneManager][{0}] Here we detect {1}", since, p_status.APIError));
                }
            },
            BACKEND_START_TOLERANCE);
    } else {
        Log::Warning("[GameManager][C_InitGame] No APIManager in the boot scene: the game plays offline");
    }

    Log::Info("[GameManager][C_InitGame] Starting the attribution SDK");
    // A std::exception thrown by the SDK is logged and the boot continues with analytics and ads.
    try {
        AttributionSdk& attribution = AttributionSdk::Instance();
        attribution.LimitDataSharing(false);
        attribution.Initialize();
    } catch (const std::exception& e) {
        Log::Exception(e, "[GameManager][C_InitGame] attribution SDK");
    }
    Log::Info("[GameManager][C_InitGame] Starting analytics");
    if (FirebaseManager::Instance) FirebaseManager::Instance->StartFirebase();
    // This pause and the one after the ad manager's start add 2 x 0.25 = 0.5 seconds to a normal
    // boot.
    if (!skipFixedBootWaitsForMeasurement) co_await WaitForSeconds(BOOT_STEP_DELAY);

    if (AdsManager::Instance) AdsManager::Instance->StartManager();
    if (!skipFixedBootWaitsForMeasurement) co_await WaitForSeconds(BOOT_STEP_DELAY);

    SceneManager::LoadScene("GameScene");
    _bootFinished = true;
}

void GameManager::LevelCompleted() {
    DataManager* data = DataManager::Instance;
    // The won level's state goes before the progress moves on: a stop between the two then
    // replays this level from its template, never opening its board as the next level's.
    if (data && data->levelsData) data->levelsData->DeleteCurrentLevelStatus();
    if (data && data->playerProgress) data->playerProgress->LevelCompleted();
    if (data && data->playerProgress) EventsManager::CompletedLevelsEvent(data->playerProgress->CurrentLevel());
    // The state and progress are settled before this routine starts, so stopping it during one of
    // its waits costs only the result screen, the banner or the sound.
    _levelCompletedCoroutine.StartReplacing(*this, C_LevelCompleted());
}

Routine GameManager::C_LevelCompleted() {
    // Clears the flag directly instead of calling StopLevelTouches, which would stop
    // _levelCompletedCoroutine, the very routine running here.
    touchIsEnabledForLevelElements = false;
    HideSkipButton();
    if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->ShowAndSetLevelUI(false);
    // The result screen comes 1.7 seconds in and the sound 0.4 seconds later, at about 2.1
    // seconds. The instances are looked up again after each wait because the scene's objects may
    // have changed meanwhile.
    co_await WaitForSeconds(LEVEL_COMPLETED_RESULT_DELAY);
    if (LevelController::Instance) LevelController::Instance->ResultScreenLevelAnim();
    if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->ShowResultScreen(true);
    // The banner comes with the result screen, not during the winning pour.
    if (AdsManager::Instance) AdsManager::Instance->ShowBanner(true);
    co_await WaitForSeconds(LEVEL_COMPLETED_SOUND_DELAY);
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::levelCompleted);
}

// May run twice in a row, as when CompleteSkippedLevel calls it and then GoToNextLevel does: the
// flag is simply cleared again, and a routine already stopped is left alone.
void GameManager::StopLevelTouches() {
    ToggleEnableTouchForLevelElements(false);
    if (LevelController::Instance) LevelController::Instance->DeselectFlask(false);
    if (_levelCompletedCoroutine.IsRunning()) _levelCompletedCoroutine.Stop();
}

// True means refused, so callers leave at once on true. The test must come before StopLevelTouches
// in the same operation, since that clears the flag tested here.
bool GameManager::RefuseOutsideTheBoard(std::string_view p_operation) const {
    if (BoardInPlay()) return false;
    Log::Info(Format("[GameManager][{0}] Refused: no board in play (the level is won or being left)", p_operation));
    return true;
}

void GameManager::GoToNextLevel(bool p_showInterstitial) {
    StopLevelTouches();
    AdsManager* ads = AdsManager::Instance;
    DataManager* data = DataManager::Instance;
    // Without progress data the level is 0, which fails the test below and so never shows an
    // interstitial.
    const int currentLevel = data && data->playerProgress ? data->playerProgress->CurrentLevel() : 0;
    // Needs a ready ad, the caller's consent and a current level of at least 4; at level 3 the
    // next level starts directly.
    if (ads && ads->state_interstitial == E_AdState::Ready && p_showInterstitial && currentLevel > 3) {
        // The callback may run long after this call, so it holds a Handle and tests it instead of
        // trusting a raw this pointer. StartNextLevel is left to the callback, hence the return
        // below.
        ads->ShowInterstitialAd([handle = Handle<GameManager>(this)] {
            if (handle) handle->StartNextLevel();
        }, "");
        return;
    }
    StartNextLevel();
}

void GameManager::StartNextLevel() {
    if (MainGameCanvasManager* canvas = MainGameCanvasManager::Instance) {
        canvas->ToggleCanvasInteraction(false);
        canvas->ShowResultScreen(false);
    }
    if (LevelController::Instance) LevelController::Instance->Showflasks(false);
    // A second request while the start routine is still running starts no other one, so the scene
    // is not loaded twice and the first call's skip-button choice stands.
    startLevelCoroutine.StartUnlessRunning(*this, C_StartLevelCoroutine(false));
}

void GameManager::ItemButtonClicked(E_ItemButtonType p_itemButtonType) {
    // The operations repeat this test because a reward can call them without passing through here.
    // The none type is let through so that it does nothing without logging a refusal.
    if (p_itemButtonType != E_ItemButtonType::none && RefuseOutsideTheBoard("ItemButtonClicked")) return;
    switch (p_itemButtonType) {
        case E_ItemButtonType::restart: TryingToUseRestartLevel(); return;
        case E_ItemButtonType::undo: TryToUseUndo(); return;
        case E_ItemButtonType::newFlask: TryToUseNewFlask(); return;
        case E_ItemButtonType::none: return;
    }
}

bool GameManager::TryingToUseRestartLevel() {
    if (RefuseOutsideTheBoard("TryingToUseRestartLevel")) return false;
    StopLevelTouches();
    if (MainGameCanvasManager::Instance) MainGameCanvasManager::Instance->ToggleCanvasInteraction(false);
    if (LevelController::Instance) LevelController::Instance->Showflasks(false);
    PlaySound(E_SoundType::restartLevel);
    DataManager* data = DataManager::Instance;
    if (data && data->levelsData) data->levelsData->DeleteCurrentLevelStatus();
    // The progress has not moved, so the routine loads the same level again, this time with the
    // skip button flag set.
    startLevelCoroutine.StartUnlessRunning(*this, C_StartLevelCoroutine(true));
    return true;
}

bool GameManager::TryToUseUndo() {
    DataManager* data = DataManager::Instance;
    if (!data || !data->playerProgress || !data->levelsData || RefuseOutsideTheBoard("TryToUseUndo")) return false;
    PlayerProgressSO& progress = *data->playerProgress;
    LevelsDataScriptable& levels = *data->levelsData;
    // An undo is spent only when there is a record to go back to. With stock but no record the
    // call just returns false; with no stock it asks for the ad, whether or not a record exists.
    if (progress.UndoAmount() > 0 && levels.ThereIsRecordSavedToUndo()) {
        PlaySound(E_SoundType::undo);
        progress.UseUndo();
        // Both flags are copied out before the level state is deleted and replaced by the record,
        // then written back. They belong to the level being played, not to the move undone, so a
        // skip button earned by a restart survives an undo.
        const bool mustShowSkipButton = levels.currentLevelData.mustShowSkipButton;
        const bool isIncognitoLevel = levels.currentLevelData.isIncognitoLevel;
        levels.DeleteCurrentLevelStatus();
        levels.LoadLastRecord();
        levels.currentLevelData.mustShowSkipButton = mustShowSkipButton;
        levels.currentLevelData.isIncognitoLevel = isIncognitoLevel;
        // Saved only after the flags are back, so that the stored state carries them too.
        levels.SaveLevelStatus();
        if (LevelController* controller = LevelController::Instance) {
            // The old flasks are put away before SetLevel shows the restored data.
            controller->DeactivateLevelFlasks();
            controller->SetLevel(false);
        }
        return true;
    }
    if (progress.UndoAmount() <= 0) RequestRewardedAd(E_RewardedAdType::undo);
    return false;
}

bool GameManager::TryToUseNewFlask() {
    DataManager* data = DataManager::Instance;
    if (!data || !data->playerProgress || !data->levelsData || RefuseOutsideTheBoard("TryToUseNewFlask")) return false;
    PlayerProgressSO& progress = *data->playerProgress;
    LevelsDataScriptable& levels = *data->levelsData;
    // Stock is tested before the flask limit, so an empty stock asks for the ad even on a level
    // that is already at the limit.
    if (progress.NewFlasksAmount() <= 0) {
        RequestRewardedAd(E_RewardedAdType::addNewFlask);
        return false;
    }
    // Tested before the item is spent. A level one short of the maximum still passes and ends
    // exactly at it.
    if (static_cast<int>(levels.currentLevelData.flasks.size()) >= LevelData::MAX_FLASKS_AMOUNT) {
        Log::Warning("[GameManager][TryToUseNewFlask] The level already holds the most flasks a level may hold");
        return false;
    }
    PlaySound(E_SoundType::addNewFlask);
    progress.UseAddNewFlask();
    const int index = levels.AddExtraFlask();
    if (LevelController::Instance) LevelController::Instance->AddNewFlaskToScene(index);
    // Saved after AddExtraFlask, so that the stored state includes the new flask.
    levels.SaveLevelStatus();
    if (MainGameCanvasManager* canvas = MainGameCanvasManager::Instance) canvas->UpdateNewFlaskButtonInteractable();
    return true;
}

// Touches stay on while the ad is requested. The board therefore remains in play, which
// CompleteSkippedLevel requires when the reward calls it.
void GameManager::SkipLevel() {
    if (RefuseOutsideTheBoard("SkipLevel")) return;
    DataManager* data = DataManager::Instance;
    HideSkipButton();
    if (data && data->levelsData) data->levelsData->currentLevelData.mustShowSkipButton = false;
    // The skip ad's reward completes the level and goes on without an interstitial.
    if (MainGameCanvasManager::RewardedAdReady()) {
        RequestRewardedAd(E_RewardedAdType::skipLevel);
        return;
    }
    // No rewarded ad is shown on this path, so an interstitial is allowed before the next level.
    CompleteSkippedLevel(true);
}

void GameManager::CompleteSkippedLevel(bool p_showInterstitial) {
    if (RefuseOutsideTheBoard("CompleteSkippedLevel")) return;
    StopLevelTouches();
    DataManager* data = DataManager::Instance;
    // The milestone counts the skipped level itself (before the progress moves on).
    if (data && data->playerProgress) EventsManager::CompletedLevelsEvent(data->playerProgress->CurrentLevel());
    // As for a won level: the skipped level's state goes before the progress moves on.
    if (data && data->levelsData) data->levelsData->DeleteCurrentLevelStatus();
    if (data && data->playerProgress) data->playerProgress->LevelCompleted();
    // GoToNextLevel has no board test of its own, so it still works with the touches already off.
    // Going there directly also bypasses the result screen of a won level.
    GoToNextLevel(p_showInterstitial);
}

Routine GameManager::C_StartLevelCoroutine(bool p_showSkipLevelButton) {
    co_await WaitForSeconds(START_LEVEL_DELAY);
    DataManager* data = DataManager::Instance;
    if (data && data->levelsData && data->playerProgress) {
        // The level number is read after the delay, so it reflects progress already moved on by a
        // win or skip. The skip flag is set after the load, which would otherwise overwrite it,
        // and before the scene that shows the level is requested.
        co_await data->levelsData->LoadLevelData(data->playerProgress->CurrentLevel());
        data->levelsData->currentLevelData.mustShowSkipButton = p_showSkipLevelButton;
    }
    // Requested even when the level data is missing; only the loading step above is left out.
    SceneManager::LoadScene("GameScene");
}
