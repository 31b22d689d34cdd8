// Solves a board on a worker thread and hands the answer to the main thread through the
// EventExecutor, so that a solve never stalls a frame.
//
// One solve at a time: Start cancels the one before it, and Cancel stops the current one. A
// cancelled solve never delivers: the answer of a solve is dropped on the main thread unless that
// solve is still the latest one started and was not cancelled, so a board that changed (which
// cancels or restarts the solve) never sees an answer about the board it was. The worker stops
// searching soon after a cancel (the solver checks the flag at every state it expands); the main
// thread does not wait for it (a worker at the idle class may not run for a while on a busy
// machine): the cancelled worker is kept aside and joined once it has ended.
//
// The owner object bounds the delivery: if it has died when the answer is due, nothing runs.
// Destroying the BackgroundSolve cancels and waits for its worker. By default the worker runs at
// the idle scheduling class, so that it never takes a core from the frame's threads; a caller that
// waits for the worker anyway (runs on the virtual clock) keeps it at normal priority, or a busy
// machine would starve the search the main thread is waiting on.
//
// A search that throws (out of memory on a huge board, say) ends neither the worker nor the game:
// the worker logs it and delivers an Invalid result naming the failure, so the caller gives no
// hint for that board and goes on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Runtime/Object.h"
#include "Scripts/FlaskData.h"
#include "Scripts/Solver/LevelSolver.h"

class BackgroundSolve {
public:
    using Answer = std::function<void(const LevelTools::SolveResult&)>;
    using Search = std::function<LevelTools::SolveResult(const std::vector<FlaskData>&, const LevelTools::SolveOptions&)>;

    BackgroundSolve() = default;
    BackgroundSolve(const BackgroundSolve&) = delete;
    BackgroundSolve& operator=(const BackgroundSolve&) = delete;
    ~BackgroundSolve();

    // Main thread. Starts solving p_board; p_answer runs on the main thread (in the executor's
    // update) with the result, unless the solve is cancelled or replaced first.
    void Start(std::vector<FlaskData> p_board, LevelTools::SolveOptions p_options, Platform::Handle<Platform::Object> p_owner,
               Answer p_answer);
    // Main thread. The running solve, if any, will not deliver. Never blocks.
    void Cancel();
    // Main thread. Blocks until the worker of the current solve has finished searching, so its
    // answer is queued for the next executor update: for runs on the virtual clock, where the frame
    // an answer lands on must not depend on how busy the machine is.
    void WaitForWorker();
    // Whether a solve was started and has neither delivered nor been cancelled.
    bool Pending() const { return _pending; }
    // Whether workers started from now on run at the idle scheduling class (the default).
    void SetLowPriority(bool p_low) { _lowPriority = p_low; }
    // The search workers started from now on run (LevelSolver::Solve unless replaced, as tests do).
    void SetSearch(Search p_search) { _search = std::move(p_search); }

private:
    struct Run {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};  // the worker is past its last use of this Run
        std::thread worker;
    };
    // Joins the cancelled workers that have ended.
    void JoinEndedWorkers();

    std::uint64_t _generation = 0;  // main thread only
    bool _pending = false;
    bool _lowPriority = true;
    Search _search;
    std::unique_ptr<Run> _current;
    std::vector<std::unique_ptr<Run>> _cancelled;  // still searching or not yet joined
    std::shared_ptr<std::uint64_t> _latest = std::make_shared<std::uint64_t>(0);
};
