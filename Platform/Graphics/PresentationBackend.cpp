/*
 * Runs the input and drawing steps of a frame, and implements them without a window for tests and
 * screenshots. PollEvents collects the device's events, opens the input frame and lets the UI
 * process it; Draw hands the current renderer, if there is one, to the frame renderer. The
 * headless version picks its renderer once, in the constructor, and saves images from that
 * renderer's pixels.
 */
#include "Platform/Graphics/PresentationBackend.h"

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Core/Log.h"
#include "Platform/Graphics/FrameRenderer.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Input/Input.h"
#include "Platform/Sdl/SdlRenderBackend.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/Time.h"
#include "Platform/UI/EventSystem.h"

namespace Platform {

void PresentationBackend::PollEvents() {
    // Collecting comes first so that events queued here belong to the frame BeginFrame opens; the
    // UI comes last because it works on that frame's input.
    CollectEvents();
    Input::BeginFrame();
    UI::EventSystem::ProcessFrame();
}

void PresentationBackend::Draw() {
    if (RenderBackend* backend = renderer()) FrameRenderer::DrawFrame(*backend);
}

bool SaveFramePng(RenderBackend& renderer, const std::filesystem::path& path) {
    Image image;
    image.width = renderer.Width();
    image.height = renderer.Height();
    if (!renderer.ReadPixels(image.rgba)) {
        Log::Error("[Screenshot] The " + std::string(renderer.Name()) + " renderer keeps no pixels");
        return false;
    }
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        Log::Error("[Screenshot] PNG encoding failed for " + path.string());
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
        Log::Error("[Screenshot] Cannot write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

HeadlessPresentation::HeadlessPresentation(int width, int height, HeadlessRenderer kind, int threads) {
    if (kind == HeadlessRenderer::Software) {
        _renderer = std::make_unique<SoftwareRenderBackend>(width, height, threads);
    } else if (kind == HeadlessRenderer::SdlSoftware) {
        _renderer = SdlRenderBackend::Offscreen(width, height);
    }
    // Catches both the Null kind and an offscreen SDL renderer that could not be made, so
    // _renderer is never null after construction.
    if (!_renderer) {
        _renderer = std::make_unique<NullRenderBackend>(width, height);
    }
    Screen::SetSize(width, height);
    Screen::SetSafeArea(std::nullopt);
}

// Input is shared state that outlives this object, so injected touches could otherwise carry over
// into the next presentation.
HeadlessPresentation::~HeadlessPresentation() { Input::Reset(); }

void HeadlessPresentation::PollEvents() {
    AudioMixer::Shared().Advance(Time::unscaledDeltaTime());
    PresentationBackend::PollEvents();
}

bool HeadlessPresentation::SavePng(const std::filesystem::path& path) {
    return SaveFramePng(*_renderer, path);
}

}  // namespace Platform
