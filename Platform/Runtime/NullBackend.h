// The backend of no device: the application's until it is given one, and the device backend
// while none is installed. No window (nothing polled, nothing drawn, always "seen", so the paced
// loop's decisions still show), no audio device, the wall clock and a plain sleep. The device's
// services (fonts, offscreen renderer, error dialog, data-directory default) come from the
// installed device backend; without one there are none.
#pragma once

#include "Platform/Runtime/Backend.h"

namespace Platform {

class NullBackend : public Backend {
public:
    NullBackend();

    void PollEvents() override {}
    void Draw() override {}
    bool CanBeSeen() const override { return true; }
    void SetScreenSleepAllowed(bool /*allowed*/) override {}
    void OnTargetFrameRateChanged(int /*framesPerSecond*/) override {}
    RenderBackend* renderer() override { return nullptr; }
    bool AudioDevicePlays() const override { return false; }
    std::shared_ptr<FontFace> OpenFontFace(const std::string& path) override;
    std::shared_ptr<RenderBackend> CreateOffscreenRenderer(int width, int height) override;
    bool ShowErrorDialog(const std::string& title, const std::string& message) override;
    std::filesystem::path DefaultDataDirectory() override;
    double Now() override;
    void WaitForEvents(double seconds) override;
    WakeFunction Waker() const override { return nullptr; }

private:
    // The installed device backend, or null when there is none (or this is it).
    Backend* DeviceBesidesThis();

    double _origin;
};

}  // namespace Platform
