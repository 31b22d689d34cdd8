// The level table check of the level tools: reads a table with the game's own reader and colour
// mapping, runs the game's structure check, looks for what the game cannot play (an empty slot
// below a filled one, no flasks, too many flasks or colours, a level already solved), and solves
// every level with the exact solver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Scripts/FlaskData.h"
#include "Tools/Solver/LevelRating.h"
#include "Scripts/Solver/LevelSolver.h"

namespace LevelTools {

inline constexpr int kMaxTableFlasks = 16;  // the extra flask may add two more in play
inline constexpr int kMaxTableColors = 9;   // one per non-zero digit
inline constexpr int kRequiredTableLevels = 100;

struct CheckOptions {
    bool rate = true;                     // also play the simulated player for a difficulty
    std::size_t shortestBudget = 300'000; // states for a shortest solution before a weighted search
    std::size_t maxStates = 4'000'000;
    int requiredLevels = kRequiredTableLevels;
};

struct LevelCheck {
    int level = 0;        // 1-based: the level this line serves
    int levelNumber = 0;  // field 0 of the line
    std::vector<FlaskData> flasks;
    int colors = 0;
    int emptyFlasks = 0;
    bool hiddenColors = false;
    std::vector<std::string> problems;  // malformed: why
    SolveResult solve;
    LevelRating rating;
    bool Malformed() const { return !problems.empty(); }
    bool Solvable() const { return solve.status == SolveStatus::Solved; }
};

struct TableCheck {
    std::vector<LevelCheck> levels;
    std::vector<std::string> tableProblems;  // format errors, too few levels
    bool Ok() const;
};

// The problems of one level that make it unplayable or break the table's rules.
std::vector<std::string> LevelProblems(const std::vector<FlaskData>& p_flasks);

// Whether a level number up to 100 hides its colours (the game's own list), above 100 by rule.
bool IsHiddenColorLevel(int p_level);

TableCheck CheckLevelTable(std::string_view p_text, const CheckOptions& p_options = {});

// One line per level and a summary, as decant-levels check prints them.
std::string FormatTableCheck(const TableCheck& p_check);

}  // namespace LevelTools
