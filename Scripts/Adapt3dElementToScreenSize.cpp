/*
 * Scales the element at start and, while it is enabled, on screen size changes; the subscription
 * is held from OnEnable to OnDisable.
 */
#include "Scripts/Adapt3dElementToScreenSize.h"

#include "Platform/Core/Log.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Screen.h"

using namespace Platform;

void Adapt3dElementToScreenSize::Start() { AdaptToScreen(); }

void Adapt3dElementToScreenSize::OnEnable() {
    _screenSizeChanged = Screen::OnSizeChanged.Add([this] { AdaptToScreen(); });
}

void Adapt3dElementToScreenSize::OnDisable() { _screenSizeChanged.Reset(); }

void Adapt3dElementToScreenSize::AdaptToScreen() {
    const Camera* camera = Camera::main();
    if (!camera) {
        Log::Warning("[Adapt3dElementToScreenSize] No main camera: " + name() + " keeps its scale");
        return;
    }
    // A 1920 by 1080 screen with orthographic size 5 gives a scale of about 17.8 by 10.
    Adapt({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, camera->orthographicSize());
}
