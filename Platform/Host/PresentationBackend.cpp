#include "Platform/Host/PresentationBackend.h"

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Host/AdOverlay.h"
#include "Platform/Host/FrameRenderer.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/Time.h"
#include "Platform/UI/EventSystem.h"

namespace Platform {

void PresentationBackend::PollEvents() {
    if (!AudioDevicePlays()) AudioMixer::Shared().Advance(Time::unscaledDeltaTime());
    CollectEvents();
    // After the device's events, which carry a window's new size, and before the touches, which
    // must hit the layout fitted to it.
    Screen::NotifySizeIfChanged();
    // A full-screen ad over the game takes the frame's presses before they become touches.
    AdOverlay::BeginFrame();
    Input::BeginFrame();
    UI::EventSystem::ProcessFrame();
}

void PresentationBackend::Draw() {
    if (!CanBeSeen()) return;
    RenderBackend* backend = renderer();
    if (!backend) return;
    FrameRenderer::DrawFrame(*backend);
    ++_presentedFrames;
}

}  // namespace Platform
