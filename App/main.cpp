// Decant's entry point: builds the platform for this device, opens the boot scene and runs the
// frame loop.
//
//   decant [--data-dir DIR] [--offline] [--autoplay [--levels N] [--autoplay-items N]] [--ads sim|sim:FILL|off]
//          [--headless [--frames N] [--screenshot FILE] [--size WxH]]
//   decant --demo ...                 the presentation layer's diagnostic scene (see Demo.h)
//   decant --measure-boot[-without-fixed-waits] [--data-dir DIR]   boot figures (BootMeasurement.h)
//
// --offline plays without the backend: the start-up does not connect, and requests wait in the
// queue for a later run. Without --headless the game opens its window and plays with the mouse.
// --headless runs on the virtual clock with no window: N frames (default 600, ten seconds of game
// time; with --autoplay, until the levels are played), then optionally writes the last frame as a
// PNG. --autoplay solves each level and taps its moves, for N levels (default 1 headless, endless in
// a window); with --autoplay-items N it also taps the undo item once on every N-th level (with no
// undo left, a rewarded ad pays it). --ads picks the ad network: the simulated one (default; FILL its fill rate, 0 to 1,
// default 0.85) or none; headless, its ads run on the virtual clock and close themselves. A shipped
// level table the game cannot play ends the program at start-up with exit code 3 and the reason in
// the log (and, in a window, in a message box). A data directory another copy of the game holds
// ends it with exit code 4 in the same way, before any file is written. In a window,
// DECANT_FRAME_STATS=S logs every S seconds how many frames ran and were drawn and what drawing
// cost ("[Frames] ..."). CommandLine reads the options and variables (`decant --help` lists them);
// a bad one ends the run with exit 2.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "BootMeasurement.h"
#include "BootPreparation.h"
#include "CommandLine.h"
#include "Demo.h"
#include "LevelTableGate.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Net/NetworkThread.h"
#include "Platform/Runtime/Backend.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/ErrorDialog.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/SceneManager.h"
#include "Platform/Runtime/Tween.h"
#include "Platform/Runtime/World.h"
#include "Platform/Sdk/AdMediationSdk.h"
#include "Platform/Sdk/DisabledAdNetwork.h"
#include "Platform/Sdk/SimulatedAdNetwork.h"
#include "Platform/Sdl/SdlBackend.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/GameManager.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Solver/LevelSolver.h"

namespace {
constexpr int kExitDataDirectoryInUse = 4;

using Options = GameOptions;

std::optional<std::vector<AutoplayDriver::Move>> SolveForAutoplay(const std::vector<FlaskData>& p_board) {
    const LevelTools::SolveResult result = LevelTools::LevelSolver::Solve(p_board);
    if (result.status != LevelTools::SolveStatus::Solved) return std::nullopt;
    std::vector<AutoplayDriver::Move> moves;
    for (const LevelTools::SolverMove& move : result.moves) moves.push_back({move.from, move.to});
    return moves;
}

AutoplayDriver* StartAutoplay(int p_levels, int p_useUndoEveryLevels) {
    Platform::GameObject* object = Platform::GameObject::Create("Autoplay");
    Platform::DontDestroyOnLoad(object);
    auto* driver = object->AddComponent<AutoplayDriver>();
    driver->solver = SolveForAutoplay;
    driver->levelsToPlay = p_levels;
    driver->useUndoEveryLevels = p_useUndoEveryLevels;
    return driver;
}

// The ad network of this run: on the virtual clock (headless) its cards close by themselves.
void InstallAdNetwork(const Options& options) {
    if (options.ads == "off") {
        Platform::AdMediationSdk::Install(std::make_unique<Platform::DisabledAdNetwork>());
        return;
    }
    Platform::SimulatedAdNetwork::Options network;
    network.fillRate = Platform::SimulatedAdNetwork::ParseFillRate(options.ads).value_or(network.fillRate);
    network.clock = options.headless ? Platform::SimulatedAdNetwork::Clock::Virtual : Platform::SimulatedAdNetwork::Clock::Real;
    network.autoClose = options.headless;
    network.seed = 20261223;
    Platform::AdMediationSdk::Install(std::make_unique<Platform::SimulatedAdNetwork>(network));
}

// One copy of the game per data directory: a second one would put the first one's saves back.
// It is told so and leaves before anything of it touches the directory.
int HoldDataDirectory() {
    std::string reason;
    if (Platform::DataDirectory::HoldLock(&reason)) return 0;
    Platform::ErrorDialog::Show("Decant is already running",
                                "The game is already open (" + reason + "). Switch to it, or close it before starting it again.");
    return kExitDataDirectoryInUse;
}

void LoadBoot() {
    BootScene::Register();
    Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
}

// The sounds are made on a worker from the first present on: the game scene's sounds are ready
// when it loads, and the first frame does not share the machine with them.
void PrepareSoundsAfterFirstPresent(Platform::Application& app) {
    app.AfterFirstPresent([] { Platform::SoundSynth::Prepare(); });
}

int RunHeadless(const Options& options, BootPreparation& preparation) {
    Platform::HeadlessApp app(60.0);
    const bool drawing = !options.screenshot.empty() || options.measureBoot;
    auto presentation = std::make_unique<Platform::HeadlessPresentation>(
        options.width, options.height, drawing ? Platform::HeadlessRenderer::Software : Platform::HeadlessRenderer::Null);
    Platform::HeadlessPresentation* view = presentation.get();
    app.SetBackend(std::move(presentation));
    if (const int refused = LevelTableGate::Refuse(preparation.LevelTableVerdict())) return refused;
    LoadBoot();
    PrepareSoundsAfterFirstPresent(app);
    AutoplayDriver* driver = options.autoplay ? StartAutoplay(options.levels > 0 ? options.levels : 1, options.autoplayItems) : nullptr;
    const int frames = options.frames > 0                    ? options.frames
                       : options.autoplay                    ? std::numeric_limits<int>::max()
                                                             : 600;
    std::optional<BootMeasurement> bootMeasurement;
    if (options.measureBoot) bootMeasurement.emplace();
    int ran = 0;
    for (; ran < frames; ++ran) {
        if (driver && driver->finished()) break;
        app.AdvanceFrames(1);
        if (bootMeasurement && bootMeasurement->AfterFrame()) break;
    }
    Platform::Log::Info("Ran " + std::to_string(ran) + " frames; scene " + Platform::SceneManager::ActiveSceneName());
    if (!options.screenshot.empty() && !view->SavePng(options.screenshot)) return 1;
    if (driver) {
        if (!driver->finished()) {
            Platform::Log::Error("[Autoplay] Ran out of frames before the levels were played");
            return 1;
        }
        if (driver->failed()) return 1;
    }
    return 0;
}

int RunWindow(const Options& options, BootPreparation& preparation) {
    Platform::Application app;  // first: the window reports its screen into the app's runtime context
    auto window = Platform::SdlBackend::OpenWindow();
    if (!window) return 1;
    app.SetBackend(std::move(window));
    if (const int refused = LevelTableGate::Refuse(preparation.LevelTableVerdict())) return refused;
    LoadBoot();
    PrepareSoundsAfterFirstPresent(app);
    // The driver counts frames between its taps: in a window it keeps every frame coming.
    std::optional<Platform::FrameDemand::Hold> autoplayPace;
    if (options.autoplay) {
        AutoplayDriver* driver = StartAutoplay(options.levels > 0 ? options.levels : std::numeric_limits<int>::max(), options.autoplayItems);
        driver->onFinished.AddForever([driver] { Platform::Application::Get().RequestQuit(driver->failed() ? 1 : 0); });
        autoplayPace.emplace();
    }
    const int exitCode = app.Run();
    // The game's objects go before the window, as a headless run's go with its app: the backend
    // connection among them starts closing (going away) and nothing is left to static destruction.
    Platform::World::Get().DestroyAll();
    Platform::Routines::StopAll();
    Platform::Tweens::KillAll();
    return exitCode;
}
}  // namespace

int main(int argc, char** argv) {
    // The process's own context, made first and destroyed at exit: the SDKs installed into it are
    // seen by the application's nested context, and their workers stop before the statics go.
    Platform::RuntimeContext processContext;
    const CommandLine commandLine = CommandLine::Read(argc, argv);
    if (const int exitCode = ExitCodeBeforeRunning(commandLine); exitCode >= 0) return exitCode;
    // The device's services for whatever runs without a window of its own (a headless run, the
    // time before the window opens); a headless run shows no dialog, its faults are in the log.
    const bool headless = commandLine.mode == CommandLine::Mode::Game ? commandLine.game.headless
                                                                       : !commandLine.demo.screenshot.empty();
    Platform::Backend::SetDevice(Platform::SdlBackend::WithoutWindow(!headless));
    if (commandLine.mode == CommandLine::Mode::Demo) return Demo::Run(commandLine.demo);
    const Options& options = commandLine.game;
    GameManager::skipFixedBootWaitsForMeasurement = options.measureBootWithoutFixedWaits;
    if (!options.dataDir.empty()) Platform::DataDirectory::Override(options.dataDir);
    if (const int busy = HoldDataDirectory()) return busy;
    // Begun once the directory is held, waited for before the boot scene opens; meanwhile the
    // main thread opens the window (or the headless frame).
    BootPreparation preparation(Platform::Backend::Device());
    Platform::Log::Info(std::string("Decant ") + Platform::BuildSettings::kAppVersion);
    if (options.offline) {
        Platform::Log::Info("[App] --offline: the backend is not contacted this run");
        APIManager::forceOffline = true;
    }
    // Made before anything connects, ended after the game's objects: the connections they dropped
    // finish their closing handshakes within a bound, then the thread stops, all before main returns.
    Platform::NetworkThread network;
    InstallAdNetwork(options);
    const int exitCode = options.headless ? RunHeadless(options, preparation) : RunWindow(options, preparation);
    network.Shutdown();
    return exitCode;
}
