#include "Platform/Host/HeadlessPresentation.h"

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/FrameCapture.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/OffscreenRenderers.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Input/Input.h"
#include "Platform/Runtime/Time.h"

namespace Platform {

HeadlessPresentation::HeadlessPresentation(int width, int height, HeadlessRenderer kind, int threads) {
    if (kind == HeadlessRenderer::Software) {
        _renderer = std::make_unique<SoftwareRenderBackend>(width, height, threads);
    } else if (kind == HeadlessRenderer::Device) {
        _renderer = OffscreenRenderers::Create(width, height);
        if (!_renderer) Log::Warning("[Presentation] No offscreen renderer of the device backend; nothing is drawn");
    }
    if (!_renderer) {
        _renderer = std::make_unique<NullRenderBackend>(width, height);
    }
    Screen::SetSize(width, height);
    Screen::SetSafeArea(std::nullopt);
}

HeadlessPresentation::~HeadlessPresentation() { Input::Reset(); }

void HeadlessPresentation::PollEvents() {
    AudioMixer::Shared().Advance(Time::unscaledDeltaTime());
    PresentationBackend::PollEvents();
}

bool HeadlessPresentation::SavePng(const std::filesystem::path& path) {
    return SaveFramePng(*_renderer, path);
}

}  // namespace Platform
