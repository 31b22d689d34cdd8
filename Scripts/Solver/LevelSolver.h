// Exact solver for level boards (pure puzzle logic, shared by the game's hints and the level tools): a best-first search over canonical states (the flasks as a
// multiset, so flasks with equal contents are one), moving by the game's pour rule.
//
// The estimate of moves left is admissible and consistent: every pour joins at most two runs of
// one colour, and a colour that sits at no flask's bottom needs a pour into an empty flask first.
// With weight 1 the first solution found is a shortest one. Every reached state is kept, so a
// search that runs out of states to expand has proven the board unsolvable. Pointless moves are
// never tried: pouring out of a completed flask, pouring a flask that holds one colour only into
// an empty flask, and choosing between two flasks of equal contents.
//
// Boards of 1 to 24 flasks of four slots are handled; every colour must fill exactly four slots
// and no empty slot may lie below a filled one. Moves are indices into the board as given.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/FlaskData.h"

namespace LevelTools {

inline constexpr int kMaxSolverFlasks = 24;

struct SolverMove {
    int from = -1;
    int to = -1;
    bool operator==(const SolverMove&) const = default;
};

enum class SolveStatus {
    Solved,
    Unsolvable,     // every reachable state was searched
    StateLimit,     // the search gave up at SolveOptions::maxStates
    AlreadySolved,  // nothing to do; the game only counts a win on a pour, so this cannot be won
    Invalid,        // the board breaks the solver's preconditions; see SolveResult::problem
    Cancelled,      // SolveOptions::cancel was raised before the search ended
};

std::string_view EnumName(SolveStatus p_status);

struct SolveOptions {
    std::size_t maxStates = 2'000'000;  // distinct states kept before giving up
    // 1: a shortest solution. Larger weights trust the estimate more: far fewer states searched,
    // solutions that may be longer; unsolvability is still proven exactly.
    int heuristicWeight = 1;
    // When set, the search looks at it before every state it expands and stops with Cancelled
    // once it is true (another thread may raise it at any time).
    const std::atomic<bool>* cancel = nullptr;
};

struct SolveResult {
    SolveStatus status = SolveStatus::Invalid;
    std::vector<SolverMove> moves;
    bool shortest = false;
    std::size_t statesSearched = 0;  // distinct states reached
    std::size_t statesExpanded = 0;  // states whose moves were tried
    std::string problem;
};

class LevelSolver {
public:
    static SolveResult Solve(const std::vector<FlaskData>& p_flasks, const SolveOptions& p_options = {});

    // A shortest solution when one is found within p_shortestBudget states, otherwise the
    // solution of a weighted search of at most p_maxStates states (shortest = false).
    static SolveResult SolveBest(const std::vector<FlaskData>& p_flasks, std::size_t p_shortestBudget = 300'000,
                                 std::size_t p_maxStates = 4'000'000);

    // The first pour of a solution from this board, for hints and autoplay; {-1, -1} when none.
    static SolverMove Hint(const std::vector<FlaskData>& p_flasks);

    // "" when the board meets the solver's preconditions, otherwise what is wrong with it.
    static std::string Validate(const std::vector<FlaskData>& p_flasks);

    // Lower bound on the pours still needed (0 exactly when every colour is completed).
    static int EstimateMovesLeft(const std::vector<FlaskData>& p_flasks);

    // Plays the moves with the game's own pour rule and completion count: true when every pour
    // is accepted and the last one completes the level.
    static bool ReplayWins(std::vector<FlaskData> p_flasks, const std::vector<SolverMove>& p_moves);
};

}  // namespace LevelTools
