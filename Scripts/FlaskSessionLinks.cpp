/*
 * Forwards a flask's requests to the level controller, the sound manager, a collider or an audio
 * source after checking that the target exists. Calls to the first two are also compiled in only
 * when their headers are found at build time; otherwise those functions keep their signatures and
 * do nothing or return false.
 */
#include "Scripts/FlaskSessionLinks.h"

#include "Platform/Audio/AudioSource.h"
#include "Platform/Input/Collider2D.h"
#include "Scripts/Flask.h"

#if __has_include("Scripts/LevelController.h")
#include "Scripts/LevelController.h"
#define DECANT_FLASK_HAS_LEVEL_CONTROLLER 1
#endif
#if __has_include("Scripts/AudioManager.h")
#include "Scripts/AudioManager.h"
#define DECANT_FLASK_HAS_AUDIO_MANAGER 1
#endif

namespace FlaskSessionLinks {

void AddCompletedFlask() {
#ifdef DECANT_FLASK_HAS_LEVEL_CONTROLLER
    if (LevelController::Instance) LevelController::Instance->AddCompletedFlask();
#endif
}

// The parameters go unused when the controller's header is absent, hence the attributes.
void MoveSortingLayerToFront([[maybe_unused]] bool p_moveFront, [[maybe_unused]] Flask& p_flask) {
#ifdef DECANT_FLASK_HAS_LEVEL_CONTROLLER
    if (LevelController::Instance) LevelController::Instance->MoveSortingLayerToFront(p_moveFront, &p_flask);
#endif
}

bool IsIncognitoLevel() {
#ifdef DECANT_FLASK_HAS_LEVEL_CONTROLLER
    if (LevelController::Instance && LevelController::Instance->levelData)
        return LevelController::Instance->levelData->currentLevelData.isIncognitoLevel;
#endif
    // Also reached when the controller exists but has no levelData.
    return false;
}

float OutReferencePointBot() { return -3.0f; }

void PlayFlaskCompletedSound() {
#ifdef DECANT_FLASK_HAS_AUDIO_MANAGER
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::flaskCompleted);
#endif
}

void PlayPourSound(Platform::AudioSource* p_source, float p_pitch) {
    if (!p_source) return;
    // The pitch is set before Play so that the sound starts at it.
    p_source->SetPitch(p_pitch);
    p_source->Play();
}

void StopPourSound(Platform::AudioSource* p_source) {
    if (p_source) p_source->Stop();
}

void SetColliderEnabled(Platform::Collider2D* p_collider, bool p_enabled) {
    if (p_collider) p_collider->SetEnabled(p_enabled);
}

}  // namespace FlaskSessionLinks
