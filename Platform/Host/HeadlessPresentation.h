// The presentation without a device: a software surface (frames can be written as PNG), the
// device backend's own renderer drawing offscreen, or the null backend (tests). Touches are
// injected through Input::QueueEvent or Input::SimulateTap, and the shared audio mixer is moved on
// by game time, as no device plays it.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Host/PresentationBackend.h"

namespace Platform {

// Software: this layer's rasteriser; Device: the renderer the device backend registered with
// OffscreenRenderers (the window's drawing path without a window; the null backend and a warning
// when none is registered); Null: nothing drawn, calls kept.
enum class HeadlessRenderer { Software, Device, Null };

class HeadlessPresentation final : public PresentationBackend {
public:
    // `threads` for the software renderer: 0 picks the core count.
    explicit HeadlessPresentation(int width = 1080, int height = 1920,
                                  HeadlessRenderer kind = HeadlessRenderer::Software, int threads = 0);
    ~HeadlessPresentation() override;

    RenderBackend* renderer() override { return _renderer.get(); }
    void PollEvents() override;
    // Writes the last drawn frame as a PNG; false (and an error line) without pixels or on failure.
    bool SavePng(const std::filesystem::path& path);

private:
    std::unique_ptr<RenderBackend> _renderer;
};

}  // namespace Platform
