// Difficulty of a level board, as the generator orders levels by it and the checker prints it.
//
// Beside the solver's figures (shortest solution, states searched), a level is played many times
// by a simulated casual player: one who prefers pours onto the same colour, never repeats a
// position within one game and gives up when every pour leads back to a position seen. The
// share of games it wins measures how easily a level traps a player; the difficulty score joins
// that share with the solution length, so that long chains of easy pours weigh less than a few
// hard decisions. Deterministic: the same board and seed give the same rating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Scripts/FlaskData.h"
#include "Scripts/Solver/LevelSolver.h"

namespace LevelTools {

struct RatingOptions {
    int simulatedGames = 96;
    std::int32_t seed = 1;
    std::size_t shortestBudget = 300'000;
    std::size_t maxStates = 4'000'000;
};

struct LevelRating {
    SolveStatus status = SolveStatus::Invalid;
    int colors = 0;
    int flasks = 0;
    int emptyFlasks = 0;
    int solutionLength = 0;
    bool shortest = false;
    std::size_t statesSearched = 0;
    int openingMoves = 0;          // pours worth trying at the start
    double playerWinShare = 0.0;   // 0..1
    double difficulty = 0.0;       // larger is harder; about 0..10 over the shipped range
};

LevelRating RateLevel(const std::vector<FlaskData>& p_flasks, const RatingOptions& p_options = {});
// The same with the solver's result already at hand.
LevelRating RateLevel(const std::vector<FlaskData>& p_flasks, const SolveResult& p_solved, const RatingOptions& p_options);

// The simulated player alone: the share of p_games games won.
double SimulatedWinShare(const std::vector<FlaskData>& p_flasks, int p_games, std::int32_t p_seed);

// Pours at this board that are not plainly pointless (out of a completed flask, a flask of one
// colour into an empty one, or between flasks of equal contents counted once).
int UsefulMoveCount(const std::vector<FlaskData>& p_flasks);

}  // namespace LevelTools
