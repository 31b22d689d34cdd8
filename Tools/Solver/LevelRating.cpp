/*
 * Scores a board by joining the solver's figures with the results of many simulated games.
 * RateLevel fills in the board's counts, stops there if the solver found no solution, and
 * otherwise asks UsefulMoveCount and SimulatedWinShare for the rest. The simulation works on
 * packed flasks and a table of facts looked up by packed value, which PlayOnce and CandidatePours
 * share.
 */
#include "Tools/Solver/LevelRating.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Platform/Core/Random.h"
#include "Scripts/Solver/PackedFlask.h"

namespace LevelTools {
namespace {

struct Pour {
    int from;
    int to;
    int weight;
};

// Lists the pours the simulated player may choose from, with their weights. Empty flasks are
// interchangeable, so each source is offered only the first one, and a flask of one colour is not
// offered an empty one at all, as that would merely move it.
std::vector<Pour> CandidatePours(const std::vector<PackedFlask>& board, const FlaskFacts* facts) {
    std::vector<Pour> pours;
    const auto count = static_cast<int>(board.size());
    for (int i = 0; i < count; ++i) {
        const FlaskFacts& s = facts[board[static_cast<std::size_t>(i)]];
        if (s.top == 0 || s.completed) continue;
        bool triedEmpty = false;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            const PackedFlask receiver = board[static_cast<std::size_t>(j)];
            const int amount = PourAmount(board[static_cast<std::size_t>(i)], receiver);
            if (amount <= 0) continue;
            const FlaskFacts& r = facts[receiver];
            if (r.top == 0) {
                if (s.run == s.filled || triedEmpty) continue;
                triedEmpty = true;
                pours.push_back({i, j, 1});
            } else {
                // A whole run that lands on its colour is what a player looks for first.
                pours.push_back({i, j, amount == s.run ? 6 : 2});
            }
        }
    }
    return pours;
}

// Sorts its own copy first, so boards that differ only in the order of their flasks share a key
// and count as the same position.
std::uint64_t BoardKey(std::vector<PackedFlask> board) {
    std::sort(board.begin(), board.end());
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (PackedFlask v : board) {
        h ^= v;
        h *= 0x100000001B3ULL;
    }
    return h;
}

// Plays one game on its own copy of the board and returns whether it was won. A game with no
// unseen position left, or one that uses up the 400 steps, is lost.
bool PlayOnce(std::vector<PackedFlask> board, Platform::Random& random, const FlaskFacts* facts, int colors) {
    std::unordered_set<std::uint64_t> seen{BoardKey(board)};
    for (int step = 0; step < 400; ++step) {
        int completed = 0;
        for (PackedFlask v : board) completed += facts[v].completed ? 1 : 0;
        if (completed >= colors) return true;

        std::vector<Pour> pours = CandidatePours(board, facts);
        // Pours back into a position already seen are not considered.
        std::vector<Pour> fresh;
        // Runs parallel to fresh, so the key of the chosen pour need not be worked out again.
        std::vector<std::uint64_t> keys;
        for (const Pour& p : pours) {
            std::vector<PackedFlask> next = board;
            PackedFlask& a = next[static_cast<std::size_t>(p.from)];
            PackedFlask& b = next[static_cast<std::size_t>(p.to)];
            ApplyPackedPour(a, b, PourAmount(a, b));
            const std::uint64_t key = BoardKey(next);
            if (seen.count(key) != 0) continue;
            fresh.push_back(p);
            keys.push_back(key);
        }
        if (fresh.empty()) return false;
        int total = 0;
        for (const Pour& p : fresh) total += p.weight;
        // Weighted draw: with weights 6, 2 and 1 the total is 9; a pick of 7 passes the first
        // pour, leaves 1 and lands on the second. The pick stays below the total, so the loop ends
        // inside the list.
        int pick = random.Range(0, total);
        std::size_t chosen = 0;
        while (pick >= fresh[chosen].weight) {
            pick -= fresh[chosen].weight;
            ++chosen;
        }
        const Pour& p = fresh[chosen];
        PackedFlask& a = board[static_cast<std::size_t>(p.from)];
        PackedFlask& b = board[static_cast<std::size_t>(p.to)];
        ApplyPackedPour(a, b, PourAmount(a, b));
        seen.insert(keys[chosen]);
    }
    return false;
}

std::vector<PackedFlask> PackBoard(const std::vector<FlaskData>& flasks) {
    std::vector<PackedFlask> board;
    board.reserve(flasks.size());
    for (const FlaskData& flask : flasks) board.push_back(Pack(flask).value_or(0));
    return board;
}

}  // namespace

double SimulatedWinShare(const std::vector<FlaskData>& p_flasks, int p_games, std::int32_t p_seed) {
    if (p_games <= 0 || !LevelSolver::Validate(p_flasks).empty()) return 0.0;
    const std::vector<PackedFlask> board = PackBoard(p_flasks);
    const int colors = [&] {
        int filled = 0;
        for (const FlaskData& f : p_flasks) filled += f.FilledAmount();
        return filled / kPackedCapacity;
    }();
    // One generator runs through all the games, so they differ from each other while the seed
    // still fixes the whole series.
    Platform::Random random(p_seed);
    int wins = 0;
    for (int game = 0; game < p_games; ++game) wins += PlayOnce(board, random, AllFacts(), colors) ? 1 : 0;
    return static_cast<double>(wins) / p_games;
}

int UsefulMoveCount(const std::vector<FlaskData>& p_flasks) {
    if (!LevelSolver::Validate(p_flasks).empty()) return 0;
    std::vector<PackedFlask> board = PackBoard(p_flasks);
    // Equal flasks count once, as the solver treats them.
    std::vector<PackedFlask> unique = board;
    std::sort(unique.begin(), unique.end());
    int count = 0;
    const FlaskFacts* facts = AllFacts();
    for (std::size_t i = 0; i < unique.size(); ++i) {
        if (i > 0 && unique[i] == unique[i - 1]) continue;
        const FlaskFacts& s = facts[unique[i]];
        if (s.top == 0 || s.completed) continue;
        for (std::size_t j = 0; j < unique.size(); ++j) {
            // Skips a repeat of the previous receiver unless that previous one is the source. With
            // three equal flasks and i = 0, j = 1 is kept as the source's twin and j = 2 is
            // skipped, so the twin counts once.
            if (j == i || (j > 0 && unique[j] == unique[j - 1] && j - 1 != i)) continue;
            if (facts[unique[j]].top == 0 && s.run == s.filled) continue;
            if (PourAmount(unique[i], unique[j]) > 0) ++count;
        }
    }
    return count;
}

LevelRating RateLevel(const std::vector<FlaskData>& p_flasks, const RatingOptions& p_options) {
    return RateLevel(p_flasks, LevelSolver::SolveBest(p_flasks, p_options.shortestBudget, p_options.maxStates), p_options);
}

LevelRating RateLevel(const std::vector<FlaskData>& p_flasks, const SolveResult& p_solved, const RatingOptions& p_options) {
    LevelRating rating;
    rating.flasks = static_cast<int>(p_flasks.size());
    int filled = 0;
    for (const FlaskData& flask : p_flasks) {
        filled += flask.FilledAmount();
        if (flask.FilledAmount() == 0) ++rating.emptyFlasks;
    }
    rating.colors = filled / kPackedCapacity;
    const SolveResult& solved = p_solved;
    rating.status = solved.status;
    rating.statesSearched = solved.statesSearched;
    // An unsolved board keeps win share and difficulty at 0, so read the status before comparing
    // difficulties.
    if (solved.status != SolveStatus::Solved) return rating;
    rating.solutionLength = static_cast<int>(solved.moves.size());
    rating.shortest = solved.shortest;
    rating.openingMoves = UsefulMoveCount(p_flasks);
    rating.playerWinShare = SimulatedWinShare(p_flasks, p_options.simulatedGames, p_options.seed);
    // Traps dominate; length adds work; a search the estimate guides badly means hidden choices.
    const double trap = -std::log2(std::max(rating.playerWinShare, 0.5 / p_options.simulatedGames));
    const double searched = std::log10(static_cast<double>(std::max<std::size_t>(solved.statesSearched, 1)));
    // A win share of 0.25, 20 moves and 1000 states give 1.2 * 2 + 0.08 * 20 + 0.5 * 3 = 5.5. With
    // no wins in 96 games the floor of half a win makes the trap term log2(192), about 7.6,
    // instead of infinite.
    rating.difficulty = 1.2 * trap + 0.08 * rating.solutionLength + 0.5 * searched;
    return rating;
}

}  // namespace LevelTools
