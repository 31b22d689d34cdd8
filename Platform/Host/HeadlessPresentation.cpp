/*
 * Runs the game's frames without a window. The constructor settles on one renderer and sets the
 * screen to its size, requests that need a real device are forwarded to Backend::Device(), and
 * time advances only by the waits asked for.
 */
#include "Platform/Host/HeadlessPresentation.h"

#include "Platform/Core/Log.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/FrameCapture.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Input/Input.h"

namespace Platform {

HeadlessPresentation::HeadlessPresentation(int width, int height, HeadlessRenderer kind, int threads) {
    if (kind == HeadlessRenderer::Software) {
        _renderer = std::make_unique<SoftwareRenderBackend>(width, height, threads);
    } else if (kind == HeadlessRenderer::Device) {
        _renderer = Backend::Device().CreateOffscreenRenderer(width, height);
        if (!_renderer) Log::Warning("[Presentation] No offscreen renderer of the device backend; nothing is drawn");
    }
    // Reached both for the Null kind and for a Device kind that got no renderer, so _renderer is
    // set from here on and SavePng can dereference it.
    if (!_renderer) {
        _renderer = std::make_unique<NullRenderBackend>(width, height);
    }
    Screen::SetSize(width, height);
    Screen::SetSafeArea(std::nullopt);
}

// Input's state is not a member of this object; without the reset, its touches and queued events
// would outlive it.
HeadlessPresentation::~HeadlessPresentation() { Input::Reset(); }

std::shared_ptr<FontFace> HeadlessPresentation::OpenFontFace(const std::string& path) {
    return Backend::Device().OpenFontFace(path);
}

std::shared_ptr<RenderBackend> HeadlessPresentation::CreateOffscreenRenderer(int width, int height) {
    return Backend::Device().CreateOffscreenRenderer(width, height);
}

bool HeadlessPresentation::ShowErrorDialog(const std::string& title, const std::string& message) {
    return Backend::Device().ShowErrorDialog(title, message);
}

std::filesystem::path HeadlessPresentation::DefaultDataDirectory() { return Backend::Device().DefaultDataDirectory(); }

void HeadlessPresentation::WaitForEvents(double seconds) {
    // Zero and negative waits are ignored, so the clock never runs backwards.
    if (seconds > 0) _virtualNow += seconds;
}

bool HeadlessPresentation::SavePng(const std::filesystem::path& path) {
    return SaveFramePng(*_renderer, path);
}

}  // namespace Platform
