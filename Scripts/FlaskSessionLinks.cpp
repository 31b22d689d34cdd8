#include "Scripts/FlaskSessionLinks.h"

#include "Platform/Audio/AudioSource.h"
#include "Platform/Input/Collider2D.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"

namespace FlaskSessionLinks {

void AddCompletedFlask() {
    if (LevelController::Instance) LevelController::Instance->AddCompletedFlask();
}

void MoveSortingLayerToFront(bool p_moveFront, Flask& p_flask) {
    if (LevelController::Instance) LevelController::Instance->MoveSortingLayerToFront(p_moveFront, &p_flask);
}

bool IsIncognitoLevel() {
    if (LevelController::Instance && LevelController::Instance->levelData)
        return LevelController::Instance->levelData->currentLevelData.isIncognitoLevel;
    return false;
}

float OutReferencePointBot() {
    return LevelController::Instance ? LevelController::Instance->OutReferencePointBot() : -3.0f;
}

void PlayFlaskCompletedSound() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(E_SoundType::flaskCompleted);
}

void PlayPourSound(Platform::AudioSource* p_source, float p_pitch) {
    if (!p_source) return;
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
