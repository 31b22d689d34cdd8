// Decant's entry point: builds the platform for this device, opens the boot scene and runs the
// frame loop.
//
//   decant [--headless] [--frames N] [--data-dir DIR]
//
// --headless runs on the virtual clock with no window for N frames (default 600, ten seconds of
// game time) and exits.
#include <cstdlib>
#include <string>
#include <string_view>

#include "Demo.h"
#include "Platform/Core/Log.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Scenes/BootScene.h"

namespace {
struct Options {
    bool headless = false;
    int frames = 600;
    std::string dataDir;
    bool ok = true;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--data-dir" && hasValue) {
            options.dataDir = argv[++i];
        } else {
            Platform::Log::Error(std::string("Unknown or incomplete argument: ") + std::string(arg));
            options.ok = false;
        }
    }
    return options;
}
}  // namespace

int main(int argc, char** argv) {
    if (Demo::Requested(argc, argv)) return Demo::Run(argc, argv);
    const Options options = ParseOptions(argc, argv);
    if (!options.ok) return 2;
    if (!options.dataDir.empty()) Platform::DataDirectory::Override(options.dataDir);
    Platform::Log::Info(std::string("Decant ") + Platform::BuildSettings::kAppVersion);
    if (!options.headless) {
        Platform::Log::Warning("No window backend in this build yet: running headless");
    }
    Platform::HeadlessApp app(60.0);
    BootScene::Register();
    Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
    app.AdvanceFrames(options.frames);
    Platform::Log::Info("Ran " + std::to_string(options.frames) + " frames; scene " +
                        Platform::SceneManager::ActiveSceneName());
    return 0;
}
