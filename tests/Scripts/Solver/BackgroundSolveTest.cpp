/*
 * Checks that a solve started on a worker thread hands its answer back on the main thread, or not
 * at all once it is stale. Start launches the search, the finished worker queues the result, and
 * EventExecutor's update in the next frame calls the callback. Replacing, cancelling or destroying
 * the solve drops an answer that is already queued. WaitForWorker marks the point between queueing
 * and delivery, which lets the tests act there without timing luck. The last two tests call
 * LevelSolver directly.
 */
#include "Scripts/Solver/BackgroundSolve.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/sdks/EventExecutor.h"

using namespace Platform;
using namespace LevelTools;
using C = E_FillColor;

namespace {

struct Owner : Component {};

// Each inner list is one flask, with the empty slots (`none`) after the colours, so the last
// colour is the one that pours first.
std::vector<FlaskData> Board(std::vector<std::vector<E_FillColor>> p_flasks) {
    std::vector<FlaskData> board;
    for (auto& fill : p_flasks) board.emplace_back(fill);
    return board;
}

// Solvable in one pour, and in three.
const std::vector<FlaskData> kOnePour = Board({{C::red, C::red, C::red, C::none}, {C::red, C::none, C::none, C::none}});
// The pinks of flask 0 go into the empty flask, the reds of flask 1 onto the reds of flask 0, then
// the two pink pairs join.
const std::vector<FlaskData> kThreePours = Board({{C::red, C::red, C::pink, C::pink},
                                                  {C::pink, C::pink, C::red, C::red},
                                                  {C::none, C::none, C::none, C::none}});

struct BackgroundSolveTest : ::testing::Test {
    HeadlessApp app{60};
    Owner* owner = nullptr;
    std::vector<std::size_t> delivered;  // the length of each answer, in delivery order
    std::optional<std::thread::id> deliveredOn;

    void SetUp() override {
        // Answers run from this component's update; without it they would stay queued.
        GameObject::Create("Executor")->AddComponent<EventExecutor>();
        owner = GameObject::Create("Owner")->AddComponent<Owner>();
        app.AdvanceFrames(1);
    }
    // The callback captures the fixture, so it must not run after the fixture is gone; the solves
    // are locals of the test bodies and end earlier.
    BackgroundSolve::Answer Record() {
        return [this](const SolveResult& p_result) {
            delivered.push_back(p_result.moves.size());
            deliveredOn = std::this_thread::get_id();
        };
    }
};

}  // namespace

TEST_F(BackgroundSolveTest, TheAnswerArrivesOnTheMainThreadInAFrameUpdate) {
    BackgroundSolve solve;
    solve.Start(kThreePours, {}, Handle<Object>(owner), Record());
    EXPECT_TRUE(solve.Pending());
    solve.WaitForWorker();
    EXPECT_TRUE(delivered.empty()) << "nothing runs outside the executor's update";
    app.AdvanceFrames(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], 3u);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_FALSE(solve.Pending());
}

TEST_F(BackgroundSolveTest, AReplacedOrCancelledSolveNeverDeliversItsStaleAnswer) {
    BackgroundSolve solve;
    // The first solve finishes and queues its answer before the board changes: still dropped.
    solve.Start(kThreePours, {}, Handle<Object>(owner), Record());
    solve.WaitForWorker();
    solve.Start(kOnePour, {}, Handle<Object>(owner), Record());
    solve.WaitForWorker();
    // One frame is enough for delivery; the extra ones would expose a stale answer arriving late.
    // Length 3 would be the first board's.
    app.AdvanceFrames(3);
    EXPECT_EQ(delivered, std::vector<std::size_t>{1u});

    delivered.clear();
    solve.Start(kThreePours, {}, Handle<Object>(owner), Record());
    solve.WaitForWorker();
    solve.Cancel();
    EXPECT_FALSE(solve.Pending());
    app.AdvanceFrames(3);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BackgroundSolveTest, NoAnswerOutlivesTheSolve) {
    {
        BackgroundSolve solve;
        solve.Start(kOnePour, {}, Handle<Object>(owner), Record());
        solve.WaitForWorker();
    }  // destroyed with its answer queued
    app.AdvanceFrames(2);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(BackgroundSolveTest, ASearchThatThrowsAnswersInvalidAndTheNextSolveStillWorks) {
    // An exception leaving a thread's function ends the whole process, so the worker has to catch
    // every kind, including the int.
    const std::vector<std::function<void()>> throws = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("injected"); },
        [] { throw 7; },  // not even a std::exception
    };
    for (std::size_t t = 0; t < throws.size(); ++t) {
        BackgroundSolve solve;
        // The lambda reads `t` by reference on the worker thread, so WaitForWorker has to return
        // before the loop changes it.
        solve.SetSearch([&](const std::vector<FlaskData>&, const SolveOptions&) -> SolveResult {
            throws[t]();
            return {};
        });
        std::vector<SolveResult> answers;
        const auto keep = [&answers](const SolveResult& p_result) { answers.push_back(p_result); };
        solve.Start(kThreePours, {}, Handle<Object>(owner), keep);
        solve.WaitForWorker();
        app.AdvanceFrames(1);
        ASSERT_EQ(answers.size(), 1u) << t;
        EXPECT_EQ(answers[0].status, SolveStatus::Invalid) << t;
        EXPECT_NE(answers[0].problem.find("the search failed"), std::string::npos) << answers[0].problem;
        EXPECT_FALSE(solve.Pending()) << t;

        // An empty function brings the normal search back, which shows that the same object
        // recovers after a throw.
        solve.SetSearch({});
        solve.Start(kOnePour, {}, Handle<Object>(owner), keep);
        solve.WaitForWorker();
        app.AdvanceFrames(1);
        ASSERT_EQ(answers.size(), 2u) << t;
        EXPECT_EQ(answers[1].status, SolveStatus::Solved) << t;
    }
}

TEST(LevelSolverCancel, ARaisedFlagStopsTheSearch) {
    std::atomic<bool> cancel{true};
    SolveOptions options;
    options.cancel = &cancel;
    EXPECT_EQ(LevelSolver::Solve(kThreePours, options).status, SolveStatus::Cancelled);
    // The options hold a pointer to the flag, so lowering it is enough; nothing has to be set
    // again.
    cancel = false;
    EXPECT_EQ(LevelSolver::Solve(kThreePours, options).status, SolveStatus::Solved);
}

// The hint is the first move of the solver's shortest line; on every board of the table, playing
// it leaves a board whose shortest line is exactly one pour shorter.
TEST(LevelSolverHint, TheFirstMoveOfAShortestLineKeepsTheBoardOnAShortestLine) {
    const std::vector<std::vector<FlaskData>> table = {
        kOnePour,
        kThreePours,
        Board({{C::red, C::pink, C::red, C::pink}, {C::pink, C::red, C::pink, C::red}, {C::none, C::none, C::none, C::none},
               {C::none, C::none, C::none, C::none}}),
        Board({{C::yellow, C::red, C::skyBlue, C::yellow}, {C::red, C::skyBlue, C::yellow, C::red},
               {C::skyBlue, C::yellow, C::red, C::skyBlue}, {C::none, C::none, C::none, C::none},
               {C::none, C::none, C::none, C::none}}),
    };
    for (std::size_t b = 0; b < table.size(); ++b) {
        const SolveResult whole = LevelSolver::Solve(table[b]);
        ASSERT_EQ(whole.status, SolveStatus::Solved) << b;
        // Without a proven shortest line, the first move need not bring the board exactly one pour
        // closer.
        ASSERT_TRUE(whole.shortest) << b;
        std::vector<FlaskData> after = table[b];
        const SolverMove hint = whole.moves.front();
        const std::optional<PourMove> pour = PlanPour(after[hint.from], false, after[hint.to], false);
        ASSERT_TRUE(pour) << b;
        ApplyPour(after[hint.from], after[hint.to], *pour);
        const SolveResult rest = LevelSolver::Solve(after);
        // After the last pour the solver reports AlreadySolved rather than Solved with no moves,
        // so the one-pour board is checked apart; kThreePours goes from 3 moves to 2.
        if (whole.moves.size() == 1) {
            EXPECT_EQ(rest.status, SolveStatus::AlreadySolved) << b;
        } else {
            ASSERT_EQ(rest.status, SolveStatus::Solved) << b;
            EXPECT_EQ(rest.moves.size() + 1, whole.moves.size()) << b;
        }
    }
}
