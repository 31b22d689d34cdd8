#include "Scripts/Solver/BackgroundSolve.h"

#include <exception>
#include <string>

#include "Platform/Core/BackgroundThread.h"
#include "Platform/Core/Log.h"
#include "Scripts/sdks/EventExecutor.h"

using LevelTools::LevelSolver;
using LevelTools::SolveOptions;
using LevelTools::SolveResult;
using LevelTools::SolveStatus;

namespace {
// Worker thread. Whatever the search throws becomes an Invalid result: an exception must not
// leave the thread (that would end the process).
SolveResult SearchGuarded(const BackgroundSolve::Search& p_search, const std::vector<FlaskData>& p_board,
                          const SolveOptions& p_options) {
    std::string failure;
    try {
        return p_search ? p_search(p_board, p_options) : LevelSolver::Solve(p_board, p_options);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown exception";
    }
    Platform::Log::Error("[BackgroundSolve] The search failed (" + failure + "); no answer for this board");
    SolveResult result;
    result.status = SolveStatus::Invalid;
    result.problem = "the search failed: " + failure;
    return result;
}
}  // namespace

BackgroundSolve::~BackgroundSolve() {
    Cancel();
    for (const std::unique_ptr<Run>& run : _cancelled) {
        if (run->worker.joinable()) run->worker.join();
    }
}

void BackgroundSolve::Start(std::vector<FlaskData> p_board, SolveOptions p_options, Platform::Handle<Platform::Object> p_owner,
                            Answer p_answer) {
    Cancel();
    const std::uint64_t generation = ++_generation;
    *_latest = generation;
    _pending = true;
    auto run = std::make_unique<Run>();
    // The worker reads only what it was given; the main-thread check below reads _latest, which
    // the worker never touches (it holds it only to keep it alive).
    std::weak_ptr<std::uint64_t> latest = _latest;
    run->worker = std::thread([run = run.get(), board = std::move(p_board), options = p_options, owner = p_owner,
                               answer = std::move(p_answer), generation, latest, self = this, low = _lowPriority,
                               search = _search]() mutable {
        // The search only takes time the frame's threads leave over.
        if (low) Platform::BackgroundThread::LowerCurrentThreadPriority();
        options.cancel = &run->cancelled;
        SolveResult result = SearchGuarded(search, board, options);
        if (run->cancelled.load()) {
            run->finished.store(true);
            return;
        }
        EventExecutor::ExecuteInUpdate(owner, [result = std::move(result), answer = std::move(answer), generation, latest,
                                               self] {
            // Main thread: deliver only the latest, uncancelled solve. The executor skips this
            // if the owner has died; `latest` also dies with the BackgroundSolve.
            const std::shared_ptr<std::uint64_t> current = latest.lock();
            if (!current || *current != generation) return;
            self->_pending = false;
            answer(result);
        });
        run->finished.store(true);
    });
    _current = std::move(run);
}

void BackgroundSolve::WaitForWorker() {
    if (_current && _current->worker.joinable()) _current->worker.join();
}

void BackgroundSolve::Cancel() {
    *_latest = 0;
    _pending = false;
    JoinEndedWorkers();
    if (!_current) return;
    _current->cancelled.store(true);
    _cancelled.push_back(std::move(_current));
}

void BackgroundSolve::JoinEndedWorkers() {
    std::erase_if(_cancelled, [](const std::unique_ptr<Run>& run) {
        if (!run->finished.load()) return false;
        if (run->worker.joinable()) run->worker.join();  // past its last step: returns at once
        return true;
    });
}
