/*
 * Reads a level table with the game's parser, checks and solves its levels, and prints the
 * findings as text. CheckLevelTable collects faults of the table as a whole apart from those of
 * single levels; LevelProblems examines a board's structure, and only boards that pass go on to
 * the solver, the optional rating and a replay of the solution. FormatTableCheck and
 * TableCheck::Ok then work from the collected result alone.
 */
#include "Tools/Solver/LevelTableCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "Platform/Core/Text.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Scripts/Data/LocalDatabase.h"

namespace LevelTools {

using Platform::Format;

// One table problem or one bad level fails the whole table.
bool TableCheck::Ok() const {
    if (!tableProblems.empty()) return false;
    for (const LevelCheck& level : levels) {
        if (level.Malformed() || !level.Solvable()) return false;
    }
    return true;
}

// Up to level 100 the game's list decides; after that every third level is hidden, starting with
// 101 (101 % 3 = 2), then 104. The generator's plan asks this function too, so plan and check
// agree.
bool IsHiddenColorLevel(int p_level) {
    if (p_level > 100) return p_level % 3 == 2;
    const auto& list = LocalDatabase::incognitoLevels;
    return std::find(list.begin(), list.end(), p_level) != list.end();
}

// Gathers as many complaints as apply, so one run shows them together; only a board without flasks
// returns early. An empty list means the structure is fine.
std::vector<std::string> LevelProblems(const std::vector<FlaskData>& p_flasks) {
    std::vector<std::string> problems;
    if (p_flasks.empty()) {
        problems.push_back("no flasks: the level cannot start");
        return problems;
    }
    if (p_flasks.size() > static_cast<std::size_t>(kMaxTableFlasks)) {
        problems.push_back(Format("{0} flasks, at most {1} (the extra flask adds up to two more)", p_flasks.size(),
                                  kMaxTableFlasks));
    }
    for (std::size_t i = 0; i < p_flasks.size(); ++i) {
        bool seenEmpty = false;
        for (E_FillColor c : p_flasks[i].fill) {
            if (c == E_FillColor::none) {
                seenEmpty = true;
            } else if (seenEmpty) {
                problems.push_back(Format("flask {0} has an empty slot below a filled one", i));
                // One complaint per flask is enough, however many gaps it has.
                break;
            }
        }
    }
    // The game's own structure check: every colour in exactly four slots.
    for (const CreateLevelsFromCvs::MiscountedColor& m : CreateLevelsFromCvs::MiscountedColors(LevelTemplate(p_flasks))) {
        problems.push_back(Format("colour {0} fills {1} slots, not 4", m.color, m.count));
    }
    // Indexed by colour value, with index 0 for the empty slot. The range test below skips that
    // one and any value past the last colour.
    std::array<bool, kFillColorCount + 1> seen{};
    int colors = 0;
    int completed = 0;
    for (const FlaskData& flask : p_flasks) {
        for (E_FillColor c : flask.fill) {
            const auto index = static_cast<std::size_t>(c);
            if (index > 0 && index < seen.size() && !seen[index]) {
                seen[index] = true;
                ++colors;
            }
        }
        if (flask.IsCompleted()) ++completed;
    }
    if (colors == 0) problems.push_back("no liquid: nothing to sort");
    if (colors > kMaxTableColors) problems.push_back(Format("{0} colours, at most {1}", colors, kMaxTableColors));
    if (colors > 0 && completed >= colors) problems.push_back("already solved: a win only counts on a pour");
    return problems;
}

// A format error does not end the check: the levels read before it are still examined, and the
// error is kept as a table problem.
TableCheck CheckLevelTable(std::string_view p_text, const CheckOptions& p_options) {
    TableCheck check;
    const LevelTableParse table = ParseLevelTable(p_text, CreateLevelsFromCvs::GetMappingFunction);
    if (table.errorLine >= 0) {
        check.tableProblems.push_back(Format("format error, reading stops here as in the game: {0}", table.error));
    }
    if (static_cast<int>(table.levels.size()) < p_options.requiredLevels) {
        check.tableProblems.push_back(Format("{0} levels read, the game needs at least {1}", table.levels.size(),
                                             p_options.requiredLevels));
    }
    for (std::size_t i = 0; i < table.levels.size(); ++i) {
        LevelCheck level;
        // The position in the table, counted from 1, not the number written in the line. Hidden
        // colours go by this position.
        level.level = static_cast<int>(i) + 1;
        level.levelNumber = table.levelNumbers[i];
        level.flasks = table.levels[i].flasksData;
        level.hiddenColors = IsHiddenColorLevel(level.level);
        int filled = 0;
        for (const FlaskData& flask : level.flasks) {
            filled += flask.FilledAmount();
            if (flask.FilledAmount() == 0) ++level.emptyFlasks;
        }
        level.colors = filled / kTemplateFlaskCapacity;
        level.problems = LevelProblems(level.flasks);
        if (!level.Malformed()) {
            level.solve = LevelSolver::SolveBest(level.flasks, p_options.shortestBudget, p_options.maxStates);
            // Reuses the solution just found, so search budgets in p_options that differ from the
            // rating defaults can change the move count and states searched, and with them the
            // difficulty.
            if (p_options.rate) level.rating = RateLevel(level.flasks, level.solve, RatingOptions{});
            // Plays the moves through the game's pour rule, so a mismatch between the solver's
            // packed pours and the game shows up here.
            if (level.solve.status == SolveStatus::Solved && !LevelSolver::ReplayWins(level.flasks, level.solve.moves)) {
                level.problems.push_back("the solver's moves do not win when replayed with the game's pour rule");
            }
        }
        check.levels.push_back(std::move(level));
    }
    return check;
}

std::string FormatTableCheck(const TableCheck& p_check) {
    std::string out = "level number flasks colours empty  moves   states  win%  difficulty  hidden  result\n";
    int solvable = 0;
    int malformed = 0;
    int unsolvable = 0;
    for (const LevelCheck& level : p_check.levels) {
        char moves[16] = "-";
        if (level.Solvable()) {
            // The prefix "<=" marks a solution not proven shortest: "<=27" means 27 moves do it
            // and fewer might.
            std::snprintf(moves, sizeof moves, "%s%zu", level.solve.shortest ? "" : "<=", level.solve.moves.size());
        }
        char win[16] = "-";
        char difficulty[16] = "-";
        // A level that was not rated keeps the default status Invalid, so both columns show a
        // dash.
        if (level.rating.status == SolveStatus::Solved) {
            std::snprintf(win, sizeof win, "%.0f", 100.0 * level.rating.playerWinShare);
            std::snprintf(difficulty, sizeof difficulty, "%.2f", level.rating.difficulty);
        }
        std::string result;
        // Malformed is tested first, so each level lands in exactly one of the three counts.
        if (level.Malformed()) {
            ++malformed;
            result = "malformed: " + Platform::Join(level.problems, "; ");
        } else if (level.Solvable()) {
            ++solvable;
            result = "solvable";
        } else {
            // Counts whatever is neither malformed nor solvable; the result column names the
            // solver's actual status.
            ++unsolvable;
            result = std::string(EnumName(level.solve.status));
        }
        // Holds only the fixed columns. The result text has no length limit, so it is appended to
        // the string separately.
        char row[160];
        std::snprintf(row, sizeof row, "%5d %6d %6zu %7d %5d %6s %8zu %5s %11s %7s  ", level.level, level.levelNumber,
                      level.flasks.size(), level.colors, level.emptyFlasks, moves, level.solve.statesSearched, win,
                      difficulty, level.hiddenColors ? "yes" : "-");
        out += row;
        out += result;
        out += '\n';
    }
    for (const std::string& problem : p_check.tableProblems) out += "table: " + problem + '\n';
    out += Format("{0} levels: {1} solvable, {2} malformed, {3} unsolvable -> {4}\n", p_check.levels.size(), solvable,
                  malformed, unsolvable, p_check.Ok() ? "OK" : "FAILED");
    return out;
}

}  // namespace LevelTools
