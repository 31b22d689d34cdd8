// What a hint costs: the latency of the hint's solve (start to the answer handed to the main
// thread) over every shipped level, and the frame cost of the slowest level's game scene with and
// without a hint solve running on its worker.
//
//   BM_HintLatencyShippedLevels            every shipped level: counters slowest_ms and
//                                          slowest_level, total per iteration
//   BM_FrameOfSlowestHintLevel/R           the game scene of that level at 1080 x 1920, one frame:
//                                          R = 0 built but not drawn (the main thread's share
//                                          when a GPU draws), R = 1 on the software renderer
//   BM_FrameOfSlowestHintLevelDuringSolve  the same frame while a hint solve of its board runs
//                                          (restarted whenever one ends)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BenchDataDirectory.h"
#include "Platform/Core/Log.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Scripts/LevelController.h"
#include "Scripts/Scenes/GameScene.h"
#include "Scripts/Scriptables/LevelsDataScriptable.h"
#include "Scripts/Solver/BackgroundSolve.h"
#include "Scripts/UI/UIHintController.h"
#include "Scripts/sdks/EventExecutor.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<LevelTemplate>& ShippedLevels() {
    static const std::vector<LevelTemplate> levels = [] {
        std::ifstream in(std::string(DECANT_SOURCE_DIR) + "/assets/LevelsInCVS/levels100.csv", std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        return ParseLevelTable(buffer.str(), &CreateLevelsFromCvs::GetMappingFunction).levels;
    }();
    return levels;
}

// The options the hint's solve runs with.
LevelTools::SolveOptions HintOptions() {
    LevelTools::SolveOptions options;
    options.maxStates = UIHintController::kShortestStateLimit;
    return options;
}

struct Owner : Platform::Component {};

// Solve start to the answer run on the main thread, as the game sees it: the worker's search,
// then the executor's next update.
double HintLatencyMs(Platform::HeadlessApp& p_app, BackgroundSolve& p_solve, Owner& p_owner, const std::vector<FlaskData>& p_board) {
    bool answered = false;
    const Clock::time_point start = Clock::now();
    p_solve.Start(p_board, HintOptions(), Platform::Handle<Platform::Object>(&p_owner),
                  [&answered](const LevelTools::SolveResult&) { answered = true; });
    while (!answered) p_app.AdvanceFrames(1);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shipped level whose hint solve searches the most states from its start.
int SlowestHintLevel() {
    static const int level = [] {
        int slowest = 1;
        std::size_t most = 0;
        for (std::size_t i = 0; i < ShippedLevels().size(); ++i) {
            const auto result = LevelTools::LevelSolver::Solve(ShippedLevels()[i].flasksData, HintOptions());
            if (result.statesSearched > most) {
                most = result.statesSearched;
                slowest = static_cast<int>(i) + 1;
            }
        }
        return slowest;
    }();
    return level;
}

}  // namespace

static void BM_HintLatencyShippedLevels(benchmark::State& state) {
    Platform::HeadlessApp app(60.0);
    Platform::GameObject::Create("Executor")->AddComponent<EventExecutor>();
    Owner* owner = Platform::GameObject::Create("Owner")->AddComponent<Owner>();
    app.AdvanceFrames(1);
    BackgroundSolve solve;
    double slowest = 0;
    int slowestLevel = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < ShippedLevels().size(); ++i) {
            const double ms = HintLatencyMs(app, solve, *owner, ShippedLevels()[i].flasksData);
            if (ms > slowest) {
                slowest = ms;
                slowestLevel = static_cast<int>(i) + 1;
            }
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_level"] = slowestLevel;
}
BENCHMARK(BM_HintLatencyShippedLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

static void FrameOfSlowestHintLevel(benchmark::State& state, bool p_solving) {
    const auto renderer = state.range(0) == 0 ? Platform::HeadlessRenderer::Null : Platform::HeadlessRenderer::Software;
    BenchDataDirectory dir;
    const int level = SlowestHintLevel();
    const std::vector<FlaskData>& board = ShippedLevels()[static_cast<std::size_t>(level - 1)].flasksData;
    Platform::HeadlessApp app(60.0);
    app.SetBackend(std::make_unique<Platform::HeadlessPresentation>(1080, 1920, renderer));
    LevelsDataScriptable levels;
    Platform::SceneManager::Register("BenchHint", [&] {
        levels.currentLevelData = LevelData(board);
        levels.totalFlasksNeededToCompleteGame = 99;
        GameScene::Build(&levels);
    });
    Platform::SceneManager::LoadSceneImmediately("BenchHint");
    Platform::GameObject* managers = Platform::GameObject::Create("Executor");
    Platform::DontDestroyOnLoad(managers);
    managers->AddComponent<EventExecutor>();
    Owner* owner = managers->AddComponent<Owner>();
    app.AdvanceSeconds(2.0);  // the flasks have come in
    BackgroundSolve solve;
    std::size_t solves = 0;
    for (auto _ : state) {
        if (p_solving && !solve.Pending()) {
            solve.Start(board, HintOptions(), Platform::Handle<Platform::Object>(owner), [](const LevelTools::SolveResult&) {});
            ++solves;
        }
        app.AdvanceFrames(1);
    }
    solve.Cancel();
    state.counters["level"] = level;
    state.counters["solves"] = static_cast<double>(solves);
}

static void BM_FrameOfSlowestHintLevel(benchmark::State& state) { FrameOfSlowestHintLevel(state, false); }
BENCHMARK(BM_FrameOfSlowestHintLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_FrameOfSlowestHintLevelDuringSolve(benchmark::State& state) { FrameOfSlowestHintLevel(state, true); }
BENCHMARK(BM_FrameOfSlowestHintLevelDuringSolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
