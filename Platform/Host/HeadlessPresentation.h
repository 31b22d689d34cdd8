// The backend without a device of its own: a software surface (frames can be written as PNG),
// the device backend's own renderer drawing offscreen, or the null renderer (tests). Touches are
// injected through Input::QueueEvent or Input::SimulateTap; no audio device plays, so the shared
// mixer is moved on by game time. Fonts, offscreen renderers, error dialogs and the data
// directory's default are the device backend's (Backend::Device): a headless run of the game
// draws text as its window would. Its clock is virtual: it stands still until WaitForEvents moves
// it on by the time asked, so a paced loop on it never sleeps.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Host/PresentationBackend.h"

namespace Platform {

// Software: this layer's rasteriser; Device: the device backend's offscreen renderer (the
// window's drawing path without a window; the null renderer and a warning when it has none);
// Null: nothing drawn, calls kept.
enum class HeadlessRenderer { Software, Device, Null };

class HeadlessPresentation final : public PresentationBackend {
public:
    // `threads` for the software renderer: 0 picks the core count.
    explicit HeadlessPresentation(int width = 1080, int height = 1920,
                                  HeadlessRenderer kind = HeadlessRenderer::Software, int threads = 0);
    ~HeadlessPresentation() override;

    bool CanBeSeen() const override { return true; }
    void SetScreenSleepAllowed(bool /*allowed*/) override {}
    void OnTargetFrameRateChanged(int /*framesPerSecond*/) override {}
    RenderBackend* renderer() override { return _renderer.get(); }
    bool AudioDevicePlays() const override { return false; }
    std::shared_ptr<FontFace> OpenFontFace(const std::string& path) override;
    std::shared_ptr<RenderBackend> CreateOffscreenRenderer(int width, int height) override;
    bool ShowErrorDialog(const std::string& title, const std::string& message) override;
    std::filesystem::path DefaultDataDirectory() override;
    double Now() override { return _virtualNow; }
    void WaitForEvents(double seconds) override;
    WakeFunction Waker() const override { return nullptr; }

    // Writes the last drawn frame as a PNG; false (and an error line) without pixels or on failure.
    bool SavePng(const std::filesystem::path& path);

private:
    std::shared_ptr<RenderBackend> _renderer;  // its only owner
    double _virtualNow = 0;
};

}  // namespace Platform
