// Level table reading and level solving.
//   BM_ParseShippedTable      the shipped table as start-up reads it (target: under 2 ms)
//   BM_CheckShippedTable      the program's start-up verdict over the shipped table, every played line
//                             solved (target: under 10 ms)
//   BM_ParseGeneratedTable/N  a table of N generated lines; the fitted complexity shows it is linear
//   BM_SolveShippedLevel/L    the exact solver on shipped level L (target: under 200 ms each)
//   BM_SolveShippedTable      every shipped level in turn (target: under 2 s on one core)
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Scripts/Solver/LevelSolver.h"
#include "Tools/Solver/LevelGenerator.h"

namespace {

// The table is read once, on the first call, and every later call returns the same string. A file
// that cannot be opened leaves the text empty, which shows up as a level count other than 100 in
// BM_ParseShippedTable.
const std::string& ShippedText() {
    static const std::string text = [] {
        // Binary mode keeps the line endings as they are on disk, so the parser gets the file's
        // exact bytes.
        std::ifstream in(std::string(DECANT_SOURCE_DIR) + "/assets/LevelsInCVS/levels100.csv", std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }();
    return text;
}

// Parsed once from ShippedText and kept for the whole run, so references to its levels stay valid
// between benchmarks.
const std::vector<LevelTemplate>& ShippedLevels() {
    static const std::vector<LevelTemplate> levels =
        ParseLevelTable(ShippedText(), &CreateLevelsFromCvs::GetMappingFunction).levels;
    return levels;
}

// Line i is dealt with shape i % 4 and the number i, and is numbered from 1: i = 5 uses the second
// shape and becomes level 6.
std::string GeneratedTable(int lines) {
    const LevelTools::LevelShape shapes[] = {{5, 2, 0, 4}, {7, 2, 0, 4}, {9, 2, 0, 4}, {9, 1, 2, 4}};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // The newline goes before every line but the first, so the table does not end in an empty
        // line.
        if (i > 0) text += '\n';
        const auto board = LevelTools::LevelGenerator::DealBoard(shapes[i % 4], static_cast<std::uint64_t>(i));
        text += LevelTools::LevelGenerator::EncodeLine(i + 1, board);
    }
    return text;
}

void BM_ParseShippedTable(benchmark::State& state) {
    const std::string& text = ShippedText();
    for (auto _ : state) {
        LevelTableParse table = ParseLevelTable(text, &CreateLevelsFromCvs::GetMappingFunction);
        if (table.levels.size() != 100) state.SkipWithError("the shipped table did not read whole");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseShippedTable)->Unit(benchmark::kMicrosecond);

void BM_CheckShippedTable(benchmark::State& state) {
    // The optional is built before the loop, so copying the text into it is not timed.
    const std::optional<std::string> text = ShippedText();
    for (auto _ : state) {
        const std::string refusal = CreateLevelsFromCvs::CheckLevelTable(text);
        // An empty string means the table was accepted; anything else is the reason, passed on as
        // the benchmark's error.
        if (!refusal.empty()) state.SkipWithError(refusal.c_str());
        benchmark::DoNotOptimize(refusal);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}
BENCHMARK(BM_CheckShippedTable)->Unit(benchmark::kMicrosecond);

void BM_ParseGeneratedTable(benchmark::State& state) {
    const std::string text = GeneratedTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LevelTableParse table = ParseLevelTable(text, &CreateLevelsFromCvs::GetMappingFunction);
        benchmark::DoNotOptimize(table);
    }
    // Gives the fit its N, the number of lines; without it the three sizes could not be compared
    // against linear growth.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseGeneratedTable)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_SolveShippedLevel(benchmark::State& state) {
    // The argument is the level counted from 1, so 1 reads index 0 and 100 reads index 99; at()
    // throws if the table is shorter.
    const LevelTemplate& level = ShippedLevels().at(static_cast<std::size_t>(state.range(0) - 1));
    std::size_t states = 0;
    for (auto _ : state) {
        const LevelTools::SolveResult result = LevelTools::LevelSolver::SolveBest(level.flasksData);
        if (result.status != LevelTools::SolveStatus::Solved) state.SkipWithError("level not solved");
        // Overwritten on each pass, so the counter reports the last solve and not a sum.
        states = result.statesSearched;
    }
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_SolveShippedLevel)->DenseRange(1, 100)->Unit(benchmark::kMillisecond);

void BM_SolveShippedTable(benchmark::State& state) {
    for (auto _ : state) {
        for (const LevelTemplate& level : ShippedLevels()) {
            // Handing over the result keeps the compiler from dropping a solve whose answer is
            // otherwise unused.
            benchmark::DoNotOptimize(LevelTools::LevelSolver::SolveBest(level.flasksData));
        }
    }
}
BENCHMARK(BM_SolveShippedTable)->Unit(benchmark::kMillisecond);

}  // namespace
