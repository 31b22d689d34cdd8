/*
 * Runs the asio handlers of the connections on a single thread and takes that thread down in
 * stages. Thread and connections meet in a reference-counted Shared: a weak global finds it,
 * connections enter through Track() and leave through Ended(), and Shutdown() waits for the count
 * between the two to reach zero. The mutex in Shared guards the list and the count, while the
 * accepting flag is atomic and read without it.
 */
#include "Platform/Net/NetworkThread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Core/Assert.h"
#include "Platform/Core/Log.h"

namespace Platform {
namespace net = boost::asio;

namespace {
// Dropping the pending handlers early (after the thread has stopped, before the context goes) breaks
// the cycle handler -> connection -> context, and asio keeps its objects usable until the context
// itself is destroyed.
class DroppableIoContext : public net::io_context {
public:
    using net::execution_context::shutdown;
};
}  // namespace

struct NetworkThread::Shared {
    DroppableIoContext io;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> guard;
    std::atomic<bool> accepting{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::weak_ptr<Connection>> connections;
    std::size_t unfinished = 0;  // tracked connections that have not ended yet
};

namespace {
std::mutex g_currentMutex;
std::weak_ptr<NetworkThread::Shared> g_current;

// An exception from a handler leaves run() without stopping the context, so the loop enters it
// again and the other connections go on. A normal return means the context was stopped or ran out
// of work.
void RunUntilStopped(net::io_context& io) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            Log::Exception(e, "[NetworkThread] network thread");
        }
    }
}
}  // namespace

NetworkThread::NetworkThread() : _shared(std::make_shared<Shared>()) {
    {
        std::lock_guard lock(g_currentMutex);
        DECANT_ASSERT(g_current.expired(), "only one NetworkThread at a time: shut the previous one down first");
        g_current = _shared;
    }
    // Before the thread starts: without the guard run() would find no work and return at once.
    _shared->guard.emplace(net::make_work_guard(_shared->io));
    _shared->accepting = true;
    _thread = std::thread([shared = _shared.get()] { RunUntilStopped(shared->io); });
}

NetworkThread::~NetworkThread() { Shutdown(kDefaultCloseBound); }

void NetworkThread::Shutdown(std::chrono::milliseconds closeBound) {
    if (_shutDown) return;
    _shutDown = true;
    {
        std::lock_guard lock(g_currentMutex);
        // Reset by hand: connections may still own the Shared, which would keep the weak pointer
        // from expiring.
        g_current.reset();
    }
    Shared& shared = *_shared;
    // Copied out so that connections are locked, asked and released without the mutex, which
    // Ended() takes.
    std::vector<std::weak_ptr<Connection>> tracked;
    {
        std::lock_guard lock(shared.mutex);
        tracked = shared.connections;
    }
    std::vector<std::shared_ptr<Connection>> live;
    for (const std::weak_ptr<Connection>& weak : tracked) {
        if (std::shared_ptr<Connection> connection = weak.lock(); connection && !connection->Finished()) {
            live.push_back(std::move(connection));
        }
    }
    const std::size_t asked = live.size();
    if (!live.empty()) {
        net::post(shared.io, [connections = std::move(live)] {
            for (const std::shared_ptr<Connection>& connection : connections) connection->GoAway();
        });
    }
    // Only after the post above: a connection's Close() that finds this false posts nothing and
    // relies on having been asked to go away already.
    shared.accepting = false;

    bool finished = true;
    {
        std::unique_lock lock(shared.mutex);
        finished = shared.changed.wait_for(lock, closeBound, [&shared] { return shared.unfinished == 0; });
    }
    if (asked > 0) {
        if (finished) {
            Log::Info("[NetworkThread] Closed " + std::to_string(asked) + " connection(s) going away");
        } else {
            Log::Warning("[NetworkThread] A closing handshake did not finish within " + std::to_string(closeBound.count()) +
                         " ms: the connection is dropped");
        }
    }

    shared.guard.reset();
    // Without the guard run() would still wait for pending operations; stop() makes it return. The
    // join must come before shutdown(), which destroys the pending handlers, and shutdown() runs
    // without the mutex because a connection released by it may call Ended().
    shared.io.stop();
    if (_thread.joinable()) _thread.join();
    shared.io.shutdown();
    {
        std::lock_guard lock(shared.mutex);
        shared.connections.clear();
    }
    _shared.reset();
}

bool NetworkThread::Running() {
    std::lock_guard lock(g_currentMutex);
    return !g_current.expired();
}

std::shared_ptr<NetworkThread::Shared> NetworkThread::CurrentOrStopped() {
    {
        std::lock_guard lock(g_currentMutex);
        if (std::shared_ptr<Shared> current = g_current.lock()) return current;
    }
    // A fresh Shared has accepting false, no guard and no thread, yet its context lets a
    // connection construct its I/O objects.
    return std::make_shared<Shared>();
}

net::io_context& NetworkThread::Io(Shared& shared) { return shared.io; }

bool NetworkThread::Accepting(const Shared& shared) { return shared.accepting; }

void NetworkThread::Track(Shared& shared, std::weak_ptr<Connection> connection) {
    std::lock_guard lock(shared.mutex);
    // Pruning leaves the unfinished count alone; that is lowered in Ended().
    std::erase_if(shared.connections, [](const std::weak_ptr<Connection>& weak) { return weak.expired(); });
    shared.connections.push_back(std::move(connection));
    ++shared.unfinished;
}

void NetworkThread::Ended(Shared& shared) {
    {
        std::lock_guard lock(shared.mutex);
        if (shared.unfinished > 0) --shared.unfinished;
    }
    shared.changed.notify_all();
}

}  // namespace Platform
