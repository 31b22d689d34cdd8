#include "Scripts/UI/CameraManager.h"

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

CameraManager* CameraManager::Instance = nullptr;

void CameraManager::Start() {
    Instance = this;
    if (!transform().parent()) DontDestroyOnLoad(&gameObject());
}

void CameraManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void CameraManager::Toggle3dDarkUnderlay(bool p_show) {
    if (!getUnderlayAlpha || !setUnderlayAlpha) return;
    Tween::To(*this, getUnderlayAlpha, setUnderlayAlpha, p_show ? UNDERLAY_ALPHA : 0.0f, UNDERLAY_FADE_SECONDS);
}
