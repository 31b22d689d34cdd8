// The flask's calls into the level controller, the sound manager and the platform's collider and
// audio source, in one place. Each call does nothing when its counterpart is absent (no level
// controller in the scene, no sound manager, a flask built without a collider or sound source),
// so a flask also works on its own, as in tests and in screenshots.
#pragma once

class Flask;

namespace Platform {
class AudioSource;
class Collider2D;
}  // namespace Platform

namespace FlaskSessionLinks {

void AddCompletedFlask();
void MoveSortingLayerToFront(bool p_moveFront, Flask& p_flask);
// The level state's hidden-colour flag; false without a level in play.
bool IsIncognitoLevel();
// World height to which flasks drop when they leave.
float OutReferencePointBot();
void PlayFlaskCompletedSound();
void PlayPourSound(Platform::AudioSource* p_source, float p_pitch);
void StopPourSound(Platform::AudioSource* p_source);
void SetColliderEnabled(Platform::Collider2D* p_collider, bool p_enabled);

}  // namespace FlaskSessionLinks
