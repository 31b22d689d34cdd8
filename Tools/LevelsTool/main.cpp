// decant-levels: the level authors' command line.
//
//   decant-levels check FILE [--no-rate]
//       Reads a level table as the game does, checks its structure and solves every level.
//       One line per level; exit status 1 when any level is malformed or unsolvable.
//   decant-levels generate --seed N [--levels COUNT] [--candidates K] [--out FILE]
//       Writes a level table (stdout without --out) with the shipped difficulty ramp; the
//       rating of every level goes to stderr.
//   decant-levels rate FILE [--plot PLOT.svg]
//       Checks and rates every level as check does; with --plot also writes the table's
//       difficulty curve (solver states and shortest line against the level) as an SVG file.
//   decant-levels solve LINE
//       Prints the pours of a shortest (or, for very large boards, a short) solution of one line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Tools/Solver/DifficultyPlot.h"
#include "Tools/Solver/LevelGenerator.h"
#include "Scripts/Solver/LevelSolver.h"
#include "Tools/Solver/LevelTableCheck.h"

namespace {

using namespace LevelTools;

// Returns 2 so that a command can end with a single return; a table that fails its check gives 1
// instead.
int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  decant-levels check FILE [--no-rate]\n"
                 "  decant-levels generate --seed N [--levels COUNT] [--candidates K] [--out FILE]\n"
                 "  decant-levels rate FILE [--plot PLOT.svg]\n"
                 "  decant-levels solve LINE\n");
    return 2;
}

// Binary mode keeps the line endings as they are in the file. An empty file counts as read and
// gives an empty text; when the file does not open, text is left untouched.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Accepts the text only if all of it is a number in range: 12x stops at the x, an empty text
// leaves end at the start, and a number too big for long long is clamped by strtoll and then lies
// above max. Both limits must fit an int, or the cast would change the number. On failure value
// keeps what it held.
bool ParseInt(const char* text, long long min, long long max, int& value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || parsed < min || parsed > max) return false;
    value = static_cast<int>(parsed);
    return true;
}

int Check(const std::vector<std::string>& args) {
    std::string path;
    CheckOptions options;
    for (const std::string& arg : args) {
        if (arg == "--no-rate") options.rate = false;
        else if (path.empty()) path = arg;
        else return Usage();
    }
    if (path.empty()) return Usage();
    std::string text;
    if (!ReadFile(path, text)) {
        std::fprintf(stderr, "decant-levels: cannot read %s\n", path.c_str());
        return 2;
    }
    const TableCheck check = CheckLevelTable(text, options);
    std::fputs(FormatTableCheck(check).c_str(), stdout);
    return check.Ok() ? 0 : 1;
}

int Rate(const std::vector<std::string>& args) {
    std::string path, plot;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // With --plot as the last argument there is no value to take, and the next branch refuses
        // anything that starts with two dashes, so the call ends in Usage.
        if (args[i] == "--plot" && i + 1 < args.size()) plot = args[++i];
        else if (path.empty() && args[i].rfind("--", 0) != 0) path = args[i];
        else return Usage();
    }
    if (path.empty()) return Usage();
    std::string text;
    if (!ReadFile(path, text)) {
        std::fprintf(stderr, "decant-levels: cannot read %s\n", path.c_str());
        return 2;
    }
    const TableCheck check = CheckLevelTable(text);
    std::fputs(FormatTableCheck(check).c_str(), stdout);
    if (!plot.empty()) {
        // Written beside the target and renamed over it: a failed run never leaves half a picture.
        const std::string temporary = plot + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << DifficultyPlotSvg(check);
            // Flushing makes a full disk show up here, while the temporary file can still be
            // removed. The end of the block then closes the stream before the rename.
            if (!out.flush()) {
                std::fprintf(stderr, "decant-levels: cannot write %s\n", temporary.c_str());
                std::remove(temporary.c_str());
                return 2;
            }
        }
        if (std::rename(temporary.c_str(), plot.c_str()) != 0) {
            std::fprintf(stderr, "decant-levels: cannot replace %s\n", plot.c_str());
            std::remove(temporary.c_str());
            return 2;
        }
        std::fprintf(stderr, "decant-levels: plot of %zu levels written to %s\n", check.levels.size(), plot.c_str());
    }
    // The status speaks of the table, not of the plot: a plot may be written and the result still
    // be 1.
    return check.Ok() ? 0 : 1;
}

int Generate(const std::vector<std::string>& args) {
    int seed = 0;
    // Zero is a valid seed, so a flag tells whether one was given.
    bool hasSeed = false;
    int levels = kRequiredTableLevels;
    // Negative means not given: the plan then keeps its own count for each level.
    int candidates = -1;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // A value that does not parse makes the condition false, and the argument falls through to
        // Usage: --levels 0 is below the minimum of 1 and ends there. The extra step of i skips
        // the value just read.
        if (args[i] == "--seed" && hasValue && ParseInt(args[i + 1].c_str(), INT32_MIN, INT32_MAX, seed)) {
            hasSeed = true;
            ++i;
        } else if (args[i] == "--levels" && hasValue && ParseInt(args[i + 1].c_str(), 1, 100000, levels)) {
            ++i;
        } else if (args[i] == "--candidates" && hasValue && ParseInt(args[i + 1].c_str(), 1, 1000, candidates)) {
            ++i;
        } else if (args[i] == "--out" && hasValue) {
            out = args[++i];
        } else {
            return Usage();
        }
    }
    if (!hasSeed) return Usage();

    std::vector<LevelPlanEntry> plan = LevelGenerator::DefaultPlan(levels);
    if (candidates > 0) {
        for (LevelPlanEntry& entry : plan) entry.candidates = candidates;
    }
    const LevelGenerator generator(seed);
    std::vector<GeneratedLevel> table;
    for (const LevelPlanEntry& entry : plan) {
        GeneratedLevel level = generator.Generate(entry);
        // An empty line means the generator found no level for this entry. The run stops before
        // the table is written, so an existing output file stays as it was.
        if (level.line.empty()) {
            std::fprintf(stderr, "decant-levels: no solvable candidate for level %d\n", entry.level);
            return 1;
        }
        // The share is printed as a percentage, 0.25 as 25%. This has to come before the push_back
        // below, which moves the level's contents away.
        std::fprintf(stderr, "level %3d  %2d colours %2zu flasks  moves %3d  win %3.0f%%  difficulty %5.2f%s%s  %s\n",
                     entry.level, level.rating.colors, level.flasks.size(), level.rating.solutionLength,
                     100.0 * level.rating.playerWinShare, level.rating.difficulty, entry.hiddenColors ? "  hidden" : "",
                     entry.breather ? "  breather" : "", level.line.c_str());
        table.push_back(std::move(level));
    }
    const std::string text = LevelGenerator::JoinTable(table);
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const std::string temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!file) {
            std::fprintf(stderr, "decant-levels: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    // The block above has closed the file, so its content is handed over before it takes the place
    // of the old table.
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "decant-levels: cannot replace %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Solve(const std::vector<std::string>& args) {
    // The level line must arrive as one argument, so quote it in the shell if it holds spaces.
    if (args.size() != 1) return Usage();
    std::vector<FlaskData> flasks;
    const LevelLineResult line = LevelLineParser::ParseLine(args[0], 0, CreateLevelsFromCvs::GetMappingFunction, flasks);
    if (!line.ok) {
        std::fprintf(stderr, "decant-levels: %s\n", line.error.c_str());
        return 1;
    }
    // The body returns in its first pass, so just the first problem is reported; with no problems
    // the loop is skipped.
    for (const std::string& problem : LevelProblems(flasks)) {
        std::fprintf(stderr, "decant-levels: malformed: %s\n", problem.c_str());
        return 1;
    }
    const SolveResult result = LevelSolver::SolveBest(flasks);
    if (result.status != SolveStatus::Solved) {
        std::printf("%s after %zu states\n", std::string(EnumName(result.status)).c_str(), result.statesSearched);
        return 1;
    }
    std::printf("%zu pours (%s, %zu states searched); flasks numbered from 0 in line order\n", result.moves.size(),
                result.shortest ? "shortest" : "not proven shortest", result.statesSearched);
    // Replays the solution on a copy, because the amount and colour of a pour depend on the board
    // at that moment. Each pour is planned, printed and applied before the next is looked at;
    // without ApplyPour the later ones would be planned on a stale board.
    std::vector<FlaskData> board = flasks;
    for (std::size_t k = 0; k < result.moves.size(); ++k) {
        const SolverMove m = result.moves[k];
        FlaskData& source = board[static_cast<std::size_t>(m.from)];
        FlaskData& receiver = board[static_cast<std::size_t>(m.to)];
        const std::optional<PourMove> pour = PlanPour(source, false, receiver, false);
        // A move that cannot be played on the replayed board ends the listing with status 1.
        if (!pour) return 1;
        std::printf("%3zu. %2d -> %2d  %d x %s\n", k + 1, m.from, m.to, pour->amount,
                    std::string(EnumName(pour->color)).c_str());
        ApplyPour(source, receiver, *pour);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before a command runs, since the commands use stderr for their own ratings and errors.
    Platform::Log::SetStderrEnabled(false);
    // Guards argv[1] and argv + 2 below; a command with nothing after it gives empty args.
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check") return Check(args);
    if (command == "generate") return Generate(args);
    if (command == "rate") return Rate(args);
    if (command == "solve") return Solve(args);
    return Usage();
}
