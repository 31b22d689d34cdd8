#include "Platform/Host/PresentationBackend.h"

#include "Platform/Host/FrameRenderer.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/EventSystem.h"

namespace Platform {

void PresentationBackend::PollEvents() {
    CollectEvents();
    Input::BeginFrame();
    UI::EventSystem::ProcessFrame();
}

void PresentationBackend::Draw() {
    if (RenderBackend* backend = renderer()) FrameRenderer::DrawFrame(*backend);
}

}  // namespace Platform
