/*
 * Publishes the started manager as Instance and fades the dark underlay on request.
 */
#include "Scripts/UI/CameraManager.h"

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

void CameraManager::Start() {
    Instance = this;
    // Only a root object is kept across scene loads; a child depends on its parent.
    if (!transform().parent()) DontDestroyOnLoad(&gameObject());
}

void CameraManager::OnDestroy() {
    // A manager started later may have replaced Instance, which must then stay.
    if (Instance == this) Instance = nullptr;
}

void CameraManager::Toggle3dDarkUnderlay(bool p_show) {
    SpriteRenderer* underlay = result3dDarkUnderlay.get();
    if (!underlay) return;
    // The underlay's scene ends the fade with it.
    Tween::To(
        *underlay, [underlay] { return underlay->color().a; }, [underlay](float p_alpha) { underlay->SetAlpha(p_alpha); },
        p_show ? UNDERLAY_ALPHA : 0.0f, UNDERLAY_FADE_SECONDS);
}
