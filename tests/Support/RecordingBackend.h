// A backend for tests that fills every entry of Backend.h and records each call by the entry's
// name, with answers a test sets: font files "opened" (no face), dialogs "shown", a data
// directory, and a clock that only WaitForEvents moves on. ScopedDevice makes one the device
// backend for a scope (runs without an application ask it) and puts the previous one back.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/NullRenderBackend.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/Backend.h"

namespace TestSupport {

class RecordingBackend : public Platform::Backend {
public:
    void PollEvents() override { Record("PollEvents"); }
    void Draw() override { Record("Draw"); }
    bool CanBeSeen() const override {
        Record("CanBeSeen");
        return visible;
    }
    void SetScreenSleepAllowed(bool allowed) override {
        Record("SetScreenSleepAllowed");
        screenSleepAllowed = allowed;
    }
    void OnTargetFrameRateChanged(int framesPerSecond) override {
        Record("OnTargetFrameRateChanged");
        targetFrameRate = framesPerSecond;
    }
    Platform::RenderBackend* renderer() override {
        Record("renderer");
        return &_renderer;
    }
    bool AudioDevicePlays() const override {
        Record("AudioDevicePlays");
        return false;
    }
    std::shared_ptr<Platform::FontFace> OpenFontFace(const std::string& path) override {
        Record("OpenFontFace");
        fontFiles.push_back(path);
        return nullptr;
    }
    std::shared_ptr<Platform::RenderBackend> CreateOffscreenRenderer(int width, int height) override {
        Record("CreateOffscreenRenderer");
        return std::make_shared<Platform::NullRenderBackend>(width, height);
    }
    bool ShowErrorDialog(const std::string& /*title*/, const std::string& message) override {
        Record("ShowErrorDialog");
        dialogs.push_back(message);
        return true;
    }
    std::filesystem::path DefaultDataDirectory() override {
        Record("DefaultDataDirectory");
        return dataDirectory;
    }
    double Now() override {
        Record("Now");
        return now;
    }
    // Moves the clock on by the time asked; after `waitsBeforeQuit` waits the application quits.
    void WaitForEvents(double seconds) override {
        Record("WaitForEvents");
        waited.push_back(seconds);
        now += seconds;
        if (++waits == waitsBeforeQuit && Platform::Application::Exists()) Platform::Application::Get().RequestQuit(0);
    }
    WakeFunction Waker() const override { return [] { wakes.fetch_add(1); }; }

    bool Called(const std::string& entry) const { return std::find(calls.begin(), calls.end(), entry) != calls.end(); }

    mutable std::vector<std::string> calls;
    std::vector<std::string> fontFiles;
    std::vector<std::string> dialogs;
    std::filesystem::path dataDirectory;
    bool visible = true;
    bool screenSleepAllowed = true;
    int targetFrameRate = 0;
    double now = 100.0;
    std::vector<double> waited;
    int waits = 0;
    int waitsBeforeQuit = -1;
    static inline std::atomic<int> wakes{0};

private:
    void Record(const char* entry) const { calls.emplace_back(entry); }
    Platform::NullRenderBackend _renderer{64, 64};
};

// Makes a RecordingBackend the device backend while it lives.
class ScopedDevice {
public:
    ScopedDevice() {
        auto device = std::make_unique<RecordingBackend>();
        _device = device.get();
        _previous = Platform::Backend::SetDevice(std::move(device));
    }
    ~ScopedDevice() { Platform::Backend::SetDevice(std::move(_previous)); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

    RecordingBackend& operator*() const { return *_device; }
    RecordingBackend* operator->() const { return _device; }

private:
    RecordingBackend* _device = nullptr;
    std::unique_ptr<Platform::Backend> _previous;
};

}  // namespace TestSupport
