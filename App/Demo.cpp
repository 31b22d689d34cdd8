#include "Demo.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "DiagnosticScene.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Sdl/SdlWindowBackend.h"

namespace Demo {

namespace {

struct Options {
    std::string screenshot;
    int frames = 60;
    int width = 1080;
    int height = 1920;
    int grid = 0;
};

const char* ValueAfter(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : ""; }

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--screenshot") {
            options.screenshot = ValueAfter(argc, argv, i);
        } else if (arg == "--frames") {
            options.frames = std::atoi(ValueAfter(argc, argv, i));
        } else if (arg == "--grid") {
            options.grid = std::atoi(ValueAfter(argc, argv, i));
        } else if (arg == "--size") {
            const std::string size = ValueAfter(argc, argv, i);
            const auto x = size.find('x');
            if (x == std::string::npos) return false;
            options.width = std::atoi(size.substr(0, x).c_str());
            options.height = std::atoi(size.substr(x + 1).c_str());
        }
    }
    if (options.frames < 1 || options.width < 16 || options.height < 16 || options.width > 8192 ||
        options.height > 8192) {
        return false;
    }
    return !(options.screenshot.empty() && std::string_view(argv[argc - 1]) == "--screenshot");
}

}  // namespace

bool Requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--demo") return true;
    }
    return false;
}

int Run(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        Platform::Log::Error("[Demo] Usage: decant --demo [--grid N] [--screenshot FILE [--frames N] [--size WxH]]");
        return 2;
    }
    DiagnosticScene::Register(options.grid > 0 ? options.grid : 18);
    const std::string scene = options.grid > 0 ? "DiagnosticGrid" : "DiagnosticShowcase";

    if (!options.screenshot.empty()) {
        Platform::HeadlessApp app(60.0);
        auto presentation = std::make_unique<Platform::HeadlessPresentation>(options.width, options.height);
        Platform::HeadlessPresentation* view = presentation.get();
        app.SetBackend(std::move(presentation));
        Platform::SceneManager::LoadSceneImmediately(scene);
        app.AdvanceFrames(options.frames);
        if (!view->SavePng(options.screenshot)) return 1;
        Platform::Log::Info("[Demo] Wrote " + options.screenshot);
        return 0;
    }

    auto window = Platform::SdlWindowBackend::Create();
    if (!window) return 1;
    Platform::SoundSynth::Prepare();
    Platform::Application app;
    app.SetBackend(std::move(window));
    Platform::Application::SetTargetFrameRate(60);
    Platform::Application::SetScreenSleepAllowed(false);
    Platform::SceneManager::LoadSceneImmediately(scene);
    // A diagnostic of the drawing: every frame is drawn, so its cost shows at the full rate.
    const Platform::FrameDemand::Hold everyFrame;
    return app.Run();
}

}  // namespace Demo
