#include "Platform/Graphics/PresentationBackend.h"

#include "Platform/Core/Log.h"
#include "Platform/Graphics/FrameRenderer.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/SoftwareRenderBackend.h"
#include "Platform/Input/Input.h"
#include "Platform/Sdl/StbImageFile.h"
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

HeadlessPresentation::HeadlessPresentation(int width, int height, HeadlessRenderer kind) {
    if (kind == HeadlessRenderer::Software) {
        _renderer = std::make_unique<SoftwareRenderBackend>(width, height);
    } else {
        _renderer = std::make_unique<NullRenderBackend>(width, height);
    }
    Screen::SetSize(width, height);
    Screen::SetSafeArea(std::nullopt);
}

HeadlessPresentation::~HeadlessPresentation() { Input::Reset(); }

bool HeadlessPresentation::SavePng(const std::filesystem::path& path) {
    RgbaPixels pixels;
    pixels.width = _renderer->Width();
    pixels.height = _renderer->Height();
    if (!_renderer->ReadPixels(pixels.rgba)) {
        Log::Error("[Screenshot] The " + std::string(_renderer->Name()) + " renderer keeps no pixels");
        return false;
    }
    return WritePngFile(path, pixels);
}

}  // namespace Platform
