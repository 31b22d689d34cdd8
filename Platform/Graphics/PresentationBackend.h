// The frame backend of a device with a screen: at the input step it collects the device's events
// (CollectEvents, which a window backend overrides), turns them into the frame's touches and
// delivers pointer events to the UI; at the drawing step it draws the frame on its renderer.
//
// HeadlessPresentation is the same without a device: a software surface (frames can be written
// as PNG) or the null backend (tests), with touches injected through Input::QueueEvent or
// Input::SimulateTap, and the shared audio mixer moved on by game time, as no device plays it.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Graphics/RenderBackend.h"
#include "Platform/Runtime/Application.h"

namespace Platform {

class PresentationBackend : public FrameBackend {
public:
    void PollEvents() override;
    void Draw() override;

    virtual RenderBackend* renderer() = 0;

protected:
    // Queues the device's pointer events (Input::QueueEvent) and raises its notifications.
    virtual void CollectEvents() {}
};

// Software: this layer's rasteriser; SdlSoftware: SDL's own software renderer onto a surface (the
// window's drawing path, SDL_RenderGeometry, without a window); Null: nothing drawn, calls kept.
enum class HeadlessRenderer { Software, SdlSoftware, Null };

// Writes the renderer's last frame as a PNG (atomically); false and an error line on failure.
bool SaveFramePng(RenderBackend& renderer, const std::filesystem::path& path);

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
