#include "Scripts/Data/CreateLevelsFromCvs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Resources.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Scripts/Scriptables/LevelData.h"
#include "Scripts/Solver/LevelSolver.h"

using Platform::Format;
using Platform::Log;

namespace {

bool IsBlankLine(std::string_view p_line) {
    return std::all_of(p_line.begin(), p_line.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The lines that are levels: blank lines at the end (a final line feed) are none.
std::size_t LevelLineCount(const std::vector<std::string_view>& p_lines) {
    std::size_t count = p_lines.size();
    while (count > 0 && IsBlankLine(p_lines[count - 1])) --count;
    return count;
}

// The lines that are read: levels 1 to 100 play lines 1 to 100 and every later level draws from
// lines 6 to 100, so nothing after the hundredth line is ever played. Those lines are not read one
// by one (a long table would hold the loading screen for minutes); they are summed up in one line.
std::size_t ReadLineCount(std::size_t p_levelLines) {
    return std::min(p_levelLines, static_cast<std::size_t>(CreateLevelsFromCvs::PLAYED_LINES));
}

// The colour mapping of a level number drawn from p_random, re-seeded with the number.
std::vector<int> LevelColorMappingFrom(Platform::Random& p_random, int p_levelIndex) {
    p_random.InitState(p_levelIndex);
    std::vector<int> mapping;
    mapping.reserve(10);
    mapping.push_back(static_cast<int>(E_FillColor::none));
    while (mapping.size() < 10) {
        const int color = p_random.Range(1, kFillColorCount + 1);
        if (std::find(mapping.begin(), mapping.end(), color) == mapping.end()) mapping.push_back(color);
    }
    return mapping;
}

// One line read into p_flasks, coloured by p_mapping; the reason it cannot be played, or empty.
std::string ReadLine(std::string_view p_line, std::size_t p_index, std::vector<FlaskData>& p_flasks,
                     const LevelColorMapping& p_mapping) {
    const LevelLineResult line = LevelLineParser::ParseLine(p_line, static_cast<int>(p_index), p_mapping, p_flasks);
    if (!line.ok) return line.error;
    const std::string why = CreateLevelsFromCvs::WhyLineCannotBePlayed(p_flasks);
    return why.empty() ? why : Format("line {0} {1}", p_index + 1, why);
}

// The verdict over the whole table from the reasons of its bad lines (index, reason) and its
// level count.
std::string Verdict(const std::vector<std::pair<std::size_t, std::string>>& p_bad, std::size_t p_levelLines) {
    std::vector<std::string> played;
    for (const auto& [index, reason] : p_bad) {
        if (index < static_cast<std::size_t>(CreateLevelsFromCvs::PLAYED_LINES)) played.push_back(reason);
    }
    std::string verdict;
    if (!played.empty()) {
        verdict = played.front();
        if (played.size() > 1) verdict += Format(" (and {0} more bad lines)", played.size() - 1);
    } else if (p_levelLines == 0) {
        verdict = "the table holds no levels";
    } else if (p_levelLines < static_cast<std::size_t>(CreateLevelsFromCvs::PLAYED_LINES)) {
        verdict = Format("the table holds {0} levels; levels 1 to {1} each need a line of their own", p_levelLines,
                         CreateLevelsFromCvs::PLAYED_LINES);
    }
    return verdict.empty() ? verdict
                           : Format("The level table \"{0}\" cannot be played: {1}",
                                    CreateLevelsFromCvs::LEVELS_RESOURCE_NAME, verdict);
}

}  // namespace

Platform::Routine CreateLevelsFromCvs::C_ReadLevelsTemplate() {
    const std::optional<std::string> text = Platform::Resources::LoadText(LEVELS_RESOURCE_NAME);
    levelsData = {};
    levelTableError.clear();
    if (!text) {
        levelTableError = CheckLevelTable(text);
        Log::Error("[CreateLevelsFromCvs][C_ReadLevelsTemplate] " + levelTableError);
        co_return;
    }
    const std::vector<std::string_view> lines = LevelLineParser::SplitLines(*text);
    const std::size_t levelLines = LevelLineCount(lines);
    const std::size_t readLines = ReadLineCount(levelLines);
    std::vector<std::pair<std::size_t, std::string>> bad;
    const LevelColorMapping sharedMapping = &GetMappingFunction;
    for (std::size_t i = 0; i < readLines; ++i) {
        std::string why = ReadLine(lines[i], i, levelFlasksData, sharedMapping);
        if (why.empty()) {
            levelsData.emplace_back(levelFlasksData);
        } else {
            Log::Error("[CreateLevelsFromCvs][C_ReadLevelsTemplate] Level " + std::to_string(i + 1) + " cannot be played: " + why);
            levelsData.emplace_back(std::vector<FlaskData>{});  // keeps the later lines on their levels
            bad.emplace_back(i, std::move(why));
        }
        // One line in the first frame, then twenty a frame, so the loading screen keeps drawing.
        if (i % 20 == 0) co_await Platform::NextFrame();
    }
    if (levelLines > readLines) {
        const std::size_t unread = levelLines - readLines;
        Log::Warning(Format(unread == 1 ? "[CreateLevelsFromCvs][C_ReadLevelsTemplate] {0} line after line {1} is not read: no level plays it"
                                        : "[CreateLevelsFromCvs][C_ReadLevelsTemplate] {0} lines after line {1} are not read: no level plays them",
                            unread, PLAYED_LINES));
    }
    levelTableError = Verdict(bad, levelLines);
    if (!levelTableError.empty()) Log::Error("[CreateLevelsFromCvs][C_ReadLevelsTemplate] " + levelTableError);
}

std::string CreateLevelsFromCvs::CheckLevelTable(const std::optional<std::string>& p_text) {
    if (!p_text) {
        return Format("The level table \"{0}\" cannot be played: it is not among the game's resources", LEVELS_RESOURCE_NAME);
    }
    const std::vector<std::string_view> lines = LevelLineParser::SplitLines(*p_text);
    const std::size_t levelLines = LevelLineCount(lines);
    std::vector<std::pair<std::size_t, std::string>> bad;
    std::vector<FlaskData> flasks;
    // The same colours as the game's reading, from a generator of its own: the verdict leaves the
    // shared one alone, so it may be reached from a start-up worker while the main thread runs.
    Platform::Random ownGenerator;
    const LevelColorMapping ownMapping = [&ownGenerator](int p_levelIndex) {
        return LevelColorMappingFrom(ownGenerator, p_levelIndex);
    };
    for (std::size_t i = 0; i < ReadLineCount(levelLines); ++i) {
        std::string why = ReadLine(lines[i], i, flasks, ownMapping);
        if (!why.empty()) bad.emplace_back(i, std::move(why));
    }
    return Verdict(bad, levelLines);
}

std::string CreateLevelsFromCvs::WhyLineCannotBePlayed(const std::vector<FlaskData>& p_flasks) {
    if (p_flasks.empty()) return "has no flasks";
    if (p_flasks.size() > static_cast<std::size_t>(LevelData::MAX_FLASKS_AMOUNT)) {
        return Format("has {0} flasks; at most {1} fit on the screen", p_flasks.size(), LevelData::MAX_FLASKS_AMOUNT);
    }
    if (std::all_of(p_flasks.begin(), p_flasks.end(), [](const FlaskData& f) { return f.FilledAmount() == 0; })) {
        return "holds no liquid";
    }
    if (const std::optional<std::string> why = WhyBoardCannotBeWon(p_flasks)) return "cannot be won: " + *why;
    // Balanced colours do not make a level winnable (two full flasks of mixed colours and no room
    // offer no pour at all): the exact solver decides. A weighted search finds a winning line
    // quickly and still proves a dead board exactly; one that gives up at its limit proves
    // nothing, and the line is kept.
    LevelTools::SolveOptions options;
    options.heuristicWeight = START_UP_SOLVE_WEIGHT;
    options.maxStates = START_UP_SOLVE_STATE_LIMIT;
    const LevelTools::SolveResult solve = LevelTools::LevelSolver::Solve(p_flasks, options);
    if (solve.status == LevelTools::SolveStatus::Unsolvable) return "cannot be won: no sequence of pours sorts it";
    if (solve.status == LevelTools::SolveStatus::Invalid) return "cannot be won: " + solve.problem;
    return {};
}

std::vector<int> CreateLevelsFromCvs::GetMappingFunction(int p_levelIndex) {
    return LevelColorMappingFrom(Platform::Random::Shared(), p_levelIndex);
}

std::vector<CreateLevelsFromCvs::MiscountedColor> CreateLevelsFromCvs::MiscountedColors(const LevelTemplate& p_template) {
    std::array<int, kFillColorCount + 1> counts{};
    for (const FlaskData& flask : p_template.flasksData) {
        for (E_FillColor color : flask.fill) {
            const auto index = static_cast<int>(color);
            if (index > 0 && index <= kFillColorCount) ++counts[static_cast<std::size_t>(index)];
        }
    }
    std::vector<MiscountedColor> miscounted;
    for (int color = 1; color <= kFillColorCount; ++color) {
        const int count = counts[static_cast<std::size_t>(color)];
        if (count != 0 && count != 4) miscounted.push_back({static_cast<E_FillColor>(color), count});
    }
    return miscounted;
}

void CreateLevelsFromCvs::TestLevelsStructure() const {
    for (std::size_t i = 0; i < levelsData.size(); ++i) {
        for (std::size_t k = MiscountedColors(levelsData[i]).size(); k > 0; --k) {
            Log::Error(Format("Error in level: {0} ", i + 1));
        }
    }
}
