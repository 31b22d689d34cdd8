/*
 * Holds the solver and its packed 16-bit flasks against the game's own pour rule, PlanPour and
 * ApplyPour on FlaskData. A plain breadth-first search gives the expected move count for small
 * dealt boards, and hand-written boards cover refusals, limits and equal flasks. ReplayWins then
 * confirms that the moves found really play to a win.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "Tools/Solver/LevelGenerator.h"
#include "Scripts/Solver/LevelSolver.h"
#include "Scripts/Solver/PackedFlask.h"

using namespace LevelTools;

namespace {

// Slots are listed from the bottom up, with 0 for an empty one. Lengths and gaps are kept as
// given, so malformed flasks can be built too.
std::vector<FlaskData> Board(std::initializer_list<std::vector<int>> flasks) {
    std::vector<FlaskData> board;
    for (const std::vector<int>& f : flasks) {
        std::vector<E_FillColor> slots;
        for (int c : f) slots.push_back(static_cast<E_FillColor>(c));
        board.emplace_back(slots);
    }
    return board;
}

// Plain breadth-first search over ordered boards with the game's pour rule, nothing pruned.
int ShortestByBreadthFirst(const std::vector<FlaskData>& start) {
    // Flask order is part of the key, so two boards with the same flasks in another order count as
    // different states.
    auto key = [](const std::vector<FlaskData>& board) {
        std::vector<int> k;
        for (const FlaskData& f : board) {
            for (E_FillColor c : f.fill) k.push_back(static_cast<int>(c));
        }
        return k;
    };
    auto won = [](const std::vector<FlaskData>& board) {
        int filled = 0, completed = 0;
        for (const FlaskData& f : board) {
            filled += f.FilledAmount();
            completed += f.IsCompleted() ? 1 : 0;
        }
        // Won when complete flasks account for all the liquid: eight filled slots need two
        // complete flasks.
        return completed == filled / 4;
    };
    std::map<std::vector<int>, int> seen{{key(start), 0}};
    std::deque<std::vector<FlaskData>> open{start};
    while (!open.empty()) {
        const std::vector<FlaskData> board = open.front();
        open.pop_front();
        const int depth = seen[key(board)];
        for (std::size_t i = 0; i < board.size(); ++i) {
            for (std::size_t j = 0; j < board.size(); ++j) {
                if (i == j) continue;
                const auto pour = PlanPour(board[i], false, board[j], false);
                if (!pour) continue;
                std::vector<FlaskData> next = board;
                ApplyPour(next[i], next[j], *pour);
                // Boards are taken in order of depth, so the first visit to a board is by a
                // shortest path. Later visits can be dropped, and the first win found has the
                // fewest pours. The start itself is not tested for a win.
                if (!seen.emplace(key(next), depth + 1).second) continue;
                if (won(next)) return depth + 1;
                open.push_back(std::move(next));
            }
        }
    }
    // The queue ran dry, so every reachable board was seen and none wins.
    return -1;
}

TEST(PackedFlask, PourMatchesTheGameRuleForEveryPairOfFlasks) {
    std::vector<PackedFlask> flasks;
    // Goes through all 16-bit values and keeps those that are valid and use only colours 0 to 3,
    // so the pair test below is exhaustive for three colours.
    for (unsigned v = 0; v < (1U << 16U); ++v) {
        bool small = true;
        for (int s = 0; s < 4; ++s) small = small && SlotColor(static_cast<PackedFlask>(v), s) <= 3;
        if (small && Facts(static_cast<PackedFlask>(v)).valid) flasks.push_back(static_cast<PackedFlask>(v));
    }
    ASSERT_EQ(flasks.size(), 121u);  // 1 + 3 + 9 + 27 + 81 gap-free flasks of colours 0..3
    for (PackedFlask a : flasks) {
        for (PackedFlask b : flasks) {
            FlaskData source = Unpack(a);
            FlaskData receiver = Unpack(b);
            const auto pour = PlanPour(source, false, receiver, false);
            const int amount = PourAmount(a, b);
            // The packed form says 0 where PlanPour returns nothing, so refusals are compared as
            // well as amounts.
            ASSERT_EQ(amount, pour ? pour->amount : 0);
            if (!pour) continue;
            ApplyPour(source, receiver, *pour);
            // Poured on copies, because a and b are the loops' own values; both flasks must then
            // match the game's result.
            PackedFlask pa = a, pb = b;
            ApplyPackedPour(pa, pb, amount);
            ASSERT_EQ(Unpack(pa), source);
            ASSERT_EQ(Unpack(pb), receiver);
        }
    }
}

TEST(LevelSolver, FindsShortestSolutionsLikeAPlainSearch) {
    const std::vector<LevelShape> shapes = {{3, 2, 0, 4}, {3, 1, 1, 4}, {4, 2, 0, 4}, {3, 1, 0, 4}, {4, 1, 1, 4}};
    int unsolvable = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        for (std::uint64_t seed = 0; seed < 12; ++seed) {
            const std::vector<FlaskData> board = LevelGenerator::DealBoard(shapes[s], seed * 31 + s);
            // The shape index stays below 31, so no two combinations share a seed: seed 2 with
            // shape 3 gives 65.
            const SolveResult result = LevelSolver::Solve(board);
            const int expected = ShortestByBreadthFirst(board);
            if (expected < 0) {
                ++unsolvable;
                EXPECT_EQ(result.status, SolveStatus::Unsolvable) << LevelGenerator::EncodeLine(0, board);
                continue;
            }
            ASSERT_EQ(result.status, SolveStatus::Solved) << LevelGenerator::EncodeLine(0, board);
            EXPECT_TRUE(result.shortest);
            EXPECT_EQ(static_cast<int>(result.moves.size()), expected) << LevelGenerator::EncodeLine(0, board);
            EXPECT_TRUE(LevelSolver::ReplayWins(board, result.moves));
        }
    }
    EXPECT_GT(unsolvable, 0);  // the one-empty-flask shapes make some
}

TEST(LevelSolver, WeightedSearchStillDecidesSolvability) {
    const std::vector<FlaskData> board = LevelGenerator::DealBoard({7, 2, 0, 4}, 99);
    // The second number weights the search: with 4 a solution is still found, but it is no longer
    // claimed to be the shortest. The first limits the states.
    const SolveResult weighted = LevelSolver::Solve(board, {2'000'000, 4});
    ASSERT_EQ(weighted.status, SolveStatus::Solved);
    EXPECT_FALSE(weighted.shortest);
    EXPECT_TRUE(LevelSolver::ReplayWins(board, weighted.moves));
    // Both flasks are full, so no pour is possible and the search can prove there is no solution
    // well within its limit.
    const auto stuck = Board({{1, 2, 1, 2}, {2, 1, 2, 1}});
    EXPECT_EQ(LevelSolver::Solve(stuck, {1000, 4}).status, SolveStatus::Unsolvable);
    // Five states are too few for this board; running out must be reported as StateLimit, not as
    // Unsolvable.
    EXPECT_EQ(LevelSolver::Solve(board, {5, 1}).status, SolveStatus::StateLimit);
}

TEST(LevelSolver, MovesUseTheBoardsOwnFlaskOrder) {
    // Equal flasks are one to the search; the moves must still name real, distinct flasks.
    const auto board = Board({{1, 2, 0, 0}, {1, 2, 0, 0}, {0, 0, 0, 0}, {2, 1, 0, 0}, {1, 2, 0, 0}});
    const SolveResult result = LevelSolver::Solve(board);
    ASSERT_EQ(result.status, SolveStatus::Solved);
    EXPECT_TRUE(LevelSolver::ReplayWins(board, result.moves));
    EXPECT_EQ(LevelSolver::Hint(board), result.moves.front());
}

TEST(LevelSolver, RefusesBoardsItCannotPlay) {
    struct Case {
        std::vector<FlaskData> board;
        SolveStatus status;
    };
    const std::vector<Case> cases = {
        {Board({{1, 0, 1, 1}, {1, 0, 0, 0}}), SolveStatus::Invalid},        // empty slot below a filled one
        {Board({{1, 1, 1, 0}, {0, 0, 0, 0}}), SolveStatus::Invalid},        // three parts of a colour
        {Board({{1, 1, 1}, {1, 0, 0}}), SolveStatus::Invalid},              // three slots
        {Board({}), SolveStatus::Invalid},
        {Board({{0, 0, 0, 0}}), SolveStatus::Invalid},                      // nothing to sort
        {Board({{1, 1, 1, 1}, {0, 0, 0, 0}}), SolveStatus::AlreadySolved},  // no pour can count the win
    };
    for (const Case& c : cases) EXPECT_EQ(LevelSolver::Solve(c.board).status, c.status);
}

TEST(LevelSolver, ReplayWinsOnlyWhenTheLastPourCompletesTheLevel) {
    // Two halves of one colour: pouring flask 0 into 1 makes four parts, which is the win. No
    // moves at all, or a pour from a flask into itself, must not count.
    const auto board = Board({{1, 1, 0, 0}, {1, 1, 0, 0}});
    EXPECT_TRUE(LevelSolver::ReplayWins(board, {{0, 1}}));
    EXPECT_FALSE(LevelSolver::ReplayWins(board, {{0, 1}, {1, 0}}));  // nothing to play after the win
    EXPECT_FALSE(LevelSolver::ReplayWins(board, {}));
    EXPECT_FALSE(LevelSolver::ReplayWins(board, {{0, 0}}));
}

}  // namespace
