#include "Demo.h"

#include <memory>

#include "DiagnosticScene.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Sdl/SdlBackend.h"

namespace Demo {

namespace {

// Scenes are registered in the runtime context of the app that loads them: one registered before
// the app exists would stay in the context below it, out of the app's sight.
void LoadDiagnosticScene(const DemoOptions& options) {
    DiagnosticScene::Register(options.grid > 0 ? options.grid : 18);
    Platform::SceneManager::LoadSceneImmediately(options.grid > 0 ? "DiagnosticGrid" : "DiagnosticShowcase");
}

}  // namespace

int Run(const DemoOptions& options) {
    if (!options.screenshot.empty()) {
        Platform::HeadlessApp app(60.0);
        auto presentation = std::make_unique<Platform::HeadlessPresentation>(options.width, options.height);
        Platform::HeadlessPresentation* view = presentation.get();
        app.SetBackend(std::move(presentation));
        LoadDiagnosticScene(options);
        app.AdvanceFrames(options.frames);
        if (!view->SavePng(options.screenshot)) return 1;
        Platform::Log::Info("[Demo] Wrote " + options.screenshot);
        return 0;
    }

    Platform::Application app;  // first: the window reports its screen into the app's runtime context
    auto window = Platform::SdlBackend::OpenWindow();
    if (!window) return 1;
    Platform::SoundSynth::Prepare();
    app.SetBackend(std::move(window));
    Platform::Application::SetTargetFrameRate(60);
    Platform::Application::SetScreenSleepAllowed(false);
    LoadDiagnosticScene(options);
    // A diagnostic of the drawing: every frame is drawn, so its cost shows at the full rate.
    const Platform::FrameDemand::Hold everyFrame;
    return app.Run();
}

}  // namespace Demo
