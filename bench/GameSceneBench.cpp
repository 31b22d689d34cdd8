// The game scene's costs: the work from the boot scene to the first drawn frame of "GameScene"
// (the boot's fixed waits are skipped by the virtual clock; the frames before it run on the null
// renderer, the first "GameScene" frame is drawn by the software renderer at 1080 x 1920), the
// resident memory once booted, and the frame cost of a 16-flask level with three pours running on
// the software renderer at 1080 x 1920.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BenchDataDirectory.h"
#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Flask.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/BootScene.h"
#include "Scripts/Scenes/GameScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

static void BM_BootToFirstDrawnGameSceneFrame(benchmark::State& state) {
    BenchDataDirectory dir;
    double resident = 0;
    for (auto _ : state) {
        Platform::HeadlessApp app(60.0);
        app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(1080, 1920, Platform::HeadlessRenderer::Null));
        BootScene::Register();
        Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        app.AdvanceUntil([] { return LevelController::Instance != nullptr; }, 5.0);
        app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(1080, 1920));
        app.AdvanceFrames(1);
        resident = ResidentMegabytes();
    }
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_BootToFirstDrawnGameSceneFrame)->Unit(benchmark::kMillisecond);

// Sixteen flasks in three rows; flasks 0/1, 2/3 and 4/5 pour into one another.
static void BM_FrameOf16FlasksWithThreePours(benchmark::State& state) {
    BenchDataDirectory dir;
    using C = E_FillColor;
    std::vector<FlaskData> flasks;
    const C colours[] = {C::pink, C::skyBlue, C::yellow, C::darkGreen, C::orange, C::magenta, C::purple, C::red};
    for (int i = 0; i < 16; ++i) {
        const C top = colours[(i / 2) % 8];
        flasks.emplace_back(std::vector<C>{colours[(i + 3) % 8], colours[(i + 5) % 8], top, C::none});
    }
    Platform::HeadlessApp app(60.0);
    app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(1080, 1920));
    LevelsDataScriptable levels;
    const auto startPours = [&] {
        Platform::SceneManager::Register("Bench16", [&] {
            levels.currentLevelData = LevelData(flasks);
            levels.totalFlasksNeededToCompleteGame = 99;
            GameScene::Build(&levels);
        });
        Platform::SceneManager::LoadSceneImmediately("Bench16");
        app.AdvanceSeconds(2.0);
        LevelController& controller = *LevelController::Instance;
        for (int pair = 0; pair < 3; ++pair) {
            controller.levelFlasks[2 * pair]->TryToPourWater(*controller.levelFlasks[2 * pair + 1].get());
        }
        app.AdvanceSeconds(0.35);  // over the receivers, tilting
    };
    startPours();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 40 == 0) {  // the pours are near their end: start three more
            state.PauseTiming();
            startPours();
            state.ResumeTiming();
        }
        app.AdvanceFrames(1);
    }
}
BENCHMARK(BM_FrameOf16FlasksWithThreePours)->Unit(benchmark::kMillisecond);
