// The session controller: runs the boot sequence (local data, credentials, SDKs, then the game
// scene) and the level flow (win, result, next level). Lives in the boot scene and survives every
// scene load; every level, the first included, is shown by loading "GameScene" afresh.
#pragma once

#include <cstdint>
#include <string_view>

#include "Platform/Core/Event.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Routine.h"
#include "Platform/Runtime/Routines.h"

enum class E_GameEnvironmentType : std::int32_t { none = 0, Production = 1, Development = 2 };
std::string_view EnumName(E_GameEnvironmentType p_type);
// The environment named by the build settings ("Production", "Development"; anything else none).
E_GameEnvironmentType GameEnvironmentFromName(std::string_view p_name);

class GameManager : public Platform::Component {
public:
    static constexpr float LEVEL_COMPLETED_RESULT_DELAY = 1.7f;
    static constexpr float LEVEL_COMPLETED_SOUND_DELAY = 0.4f;
    static constexpr float START_LEVEL_DELAY = 1.0f;
    static constexpr float BOOT_STEP_DELAY = 0.25f;
    static constexpr float BACKEND_START_TOLERANCE = 3.0f;

    static GameManager* Instance;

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

    bool _bootFinished = false;
};
