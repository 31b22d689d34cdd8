// Boot cost on the virtual clock: the work of every frame from the boot scene to the load of
// "GameScene" (level table, progress, level state, credentials, SDK sinks), without the boot's
// fixed waits, which the virtual clock skips at no cost. Also the layout of a 16-flask grid.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/LevelLayout.h"
#include "Scripts/Scenes/BootScene.h"

static void BM_BootToGameSceneLoad(benchmark::State& state) {
    Platform::Log::SetStderrEnabled(false);
    std::random_device device;
    const auto dir = std::filesystem::temp_directory_path() / ("decant-bench-" + std::to_string(device()));
    Platform::DataDirectory::Override(dir);
    for (auto _ : state) {
        Platform::HeadlessApp app(60.0);
        bool loaded = false;
        BootScene::Register();
        Platform::SceneManager::Register("GameScene", [&loaded] { loaded = true; });
        Platform::SceneManager::LoadSceneImmediately(std::string(BootScene::kName));
        app.AdvanceUntil([&] { return loaded; }, 5.0);
        benchmark::DoNotOptimize(loaded);
    }
    Platform::DataDirectory::Reset();
    std::filesystem::remove_all(dir);
    Platform::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_BootToGameSceneLoad)->Unit(benchmark::kMillisecond);

static void BM_LayoutOf16Flasks(benchmark::State& state) {
    for (auto _ : state) {
        LevelLayout layout = LevelLayout::For(16);
        benchmark::DoNotOptimize(layout.spawnPoints.data());
        benchmark::DoNotOptimize(LevelLayout::FitScale(3, -2, layout.halfHeight, layout.widestRow, 1080, 1920, 5));
    }
}
BENCHMARK(BM_LayoutOf16Flasks);
