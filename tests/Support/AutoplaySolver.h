// The level tool's solver in the form the autoplay driver takes.
#pragma once

#include <optional>
#include <vector>

#include "Scripts/Autoplay/AutoplayDriver.h"
#include "Scripts/Solver/LevelSolver.h"

namespace TestSupport {

inline std::optional<std::vector<AutoplayDriver::Move>> SolveForAutoplay(const std::vector<FlaskData>& p_board) {
    const LevelTools::SolveResult result = LevelTools::LevelSolver::Solve(p_board);
    if (result.status != LevelTools::SolveStatus::Solved) return std::nullopt;
    std::vector<AutoplayDriver::Move> moves;
    for (const LevelTools::SolverMove& move : result.moves) moves.push_back({move.from, move.to});
    return moves;
}

}  // namespace TestSupport
