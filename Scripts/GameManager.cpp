#include "Scripts/GameManager.h"

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/EventsManager/EventsManager.h"
#include "Scripts/LevelController.h"
#include "Scripts/sdks/AdsManager.h"

using namespace Platform;

GameManager* GameManager::Instance = nullptr;

std::string_view EnumName(E_GameEnvironmentType p_type) {
    switch (p_type) {
        case E_GameEnvironmentType::none: return "none";
        case E_GameEnvironmentType::Production: return "Production";
        case E_GameEnvironmentType::Development: return "Development";
    }
    return "unknown";
}

E_GameEnvironmentType GameEnvironmentFromName(std::string_view p_name) {
    if (p_name == "Production") return E_GameEnvironmentType::Production;
    if (p_name == "Development") return E_GameEnvironmentType::Development;
    return E_GameEnvironmentType::none;
}

void GameManager::Awake() { Instance = this; }

void GameManager::Start() {
    if (gameEnvironmentType == E_GameEnvironmentType::Production) Log::SetFilter(LogFilter::ExceptionsOnly);
    Instance = this;
    DontDestroyOnLoad(&gameObject());
    Application::SetTargetFrameRate(60);
    Application::SetScreenSleepAllowed(false);
    StartRoutine(C_InitGame());
}

void GameManager::OnDisable() {
    if (_levelCompletedCoroutine.IsRunning()) _levelCompletedCoroutine.Stop();
}

void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

Routine GameManager::C_InitGame() {
    DataManager* data = DataManager::Instance;
    if (!data) {
        Log::Error("[GameManager][C_InitGame] No DataManager in the boot scene: the game cannot load");
        co_return;
    }
    co_await data->C_LoadLocalData();
    co_await data->LoadPlayerDataAsync();

    Log::Info("[GameManager][C_InitGame] Starting the attribution SDK");
    try {
        AttributionSdk& attribution = AttributionSdk::Instance();
        attribution.LimitDataSharing(false);
        attribution.Initialize();
    } catch (const std::exception& e) {
        Log::Exception(e, "[GameManager][C_InitGame] attribution SDK");
    }
    Log::Info("[GameManager][C_InitGame] Starting analytics");
    if (FirebaseManager::Instance) FirebaseManager::Instance->StartFirebase();
    co_await WaitForSeconds(BOOT_STEP_DELAY);

    if (AdsManager::Instance) AdsManager::Instance->StartManager();
    co_await WaitForSeconds(BOOT_STEP_DELAY);

    SceneManager::LoadScene("GameScene");
    _bootFinished = true;
}

void GameManager::LevelCompleted() {
    DataManager* data = DataManager::Instance;
    // The won level's state goes before the progress moves on: a stop between the two then
    // replays this level from its template, never opening its board as the next level's.
    if (data && data->levelsData) data->levelsData->DeleteCurrentLevelStatus();
    if (data && data->playerProgress) data->playerProgress->LevelCompleted();
    if (AdsManager::Instance) AdsManager::Instance->ShowBanner(true);
    if (data && data->playerProgress) EventsManager::CompletedLevelsEvent(data->playerProgress->CurrentLevel());
    _levelCompletedCoroutine.StartReplacing(*this, C_LevelCompleted());
}

Routine GameManager::C_LevelCompleted() {
    touchIsEnabledForLevelElements = false;
    co_await WaitForSeconds(LEVEL_COMPLETED_RESULT_DELAY);
    if (LevelController::Instance) LevelController::Instance->ResultScreenLevelAnim();
    co_await WaitForSeconds(LEVEL_COMPLETED_SOUND_DELAY);
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::levelCompleted);
}

void GameManager::GoToNextLevel(bool p_showInterstitial) {
    AdsManager* ads = AdsManager::Instance;
    DataManager* data = DataManager::Instance;
    const int currentLevel = data && data->playerProgress ? data->playerProgress->CurrentLevel() : 0;
    if (ads && ads->state_interstitial == E_AdState::Ready && p_showInterstitial && currentLevel > 3) {
        ads->ShowInterstitialAd([handle = Handle<GameManager>(this)] {
            if (handle) handle->StartNextLevel();
        }, "");
        return;
    }
    StartNextLevel();
}

void GameManager::StartNextLevel() {
    if (LevelController::Instance) LevelController::Instance->Showflasks(false);
    startLevelCoroutine.StartUnlessRunning(*this, C_StartLevelCoroutine(false));
}

Routine GameManager::C_StartLevelCoroutine(bool p_showSkipLevelButton) {
    co_await WaitForSeconds(START_LEVEL_DELAY);
    DataManager* data = DataManager::Instance;
    if (data && data->levelsData && data->playerProgress) {
        co_await data->levelsData->LoadLevelData(data->playerProgress->CurrentLevel());
        data->levelsData->currentLevelData.mustShowSkipButton = p_showSkipLevelButton;
    }
    SceneManager::LoadScene("GameScene");
}
