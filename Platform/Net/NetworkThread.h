// The process's network I/O thread, owned by whoever runs the program: main() makes one before
// anything connects and drops it after the game's objects are gone; the test runner holds one for
// its whole run. At most one exists at a time.
//
// Ending it ends the network in order, never in static destruction: every connection still open or
// connecting is asked to close with 1001 (going away), the owner waits until each has finished its
// closing handshake or the bound has passed (never longer), then the thread is stopped and joined
// and the I/O still pending is dropped. A connection that outlives the thread keeps the I/O
// context alive until it goes and reports nothing more; one made while no thread runs fails its
// connect at once with an error that says so.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

namespace boost::asio {
class io_context;
}

namespace Platform {

class NetworkThread {
public:
    // What a quitting game waits at most for its closing handshakes.
    static constexpr std::chrono::milliseconds kDefaultCloseBound{200};

    NetworkThread();
    ~NetworkThread();  // Shutdown(kDefaultCloseBound)
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Closes what is still connected, waits for it within the bound, stops the thread. Only the
    // first call acts. Called on the thread that made the connections (the main thread).
    void Shutdown(std::chrono::milliseconds closeBound = kDefaultCloseBound);

    static bool Running();

    // The I/O side of one connection, as the thread sees it at shutdown.
    class Connection {
    public:
        virtual ~Connection() = default;
        // On the network thread: begin closing with 1001 now, if not closing already.
        virtual void GoAway() = 0;
        // Any thread: the connection has ended (closed or failed).
        virtual bool Finished() const = 0;
    };

    // What the thread shares with its connections; it lives as long as the last of them.
    struct Shared;
    // The running thread's, or a stopped one (nothing will ever run on it) when none runs.
    static std::shared_ptr<Shared> CurrentOrStopped();
    static boost::asio::io_context& Io(Shared& shared);
    // False once shutdown has begun or for a stopped one: post nothing more.
    static bool Accepting(const Shared& shared);
    // A connection starts: the shutdown asks it to go away and waits for its Ended(), which each
    // tracked connection calls exactly once (when it ends, or when it is destroyed before that).
    static void Track(Shared& shared, std::weak_ptr<Connection> connection);
    static void Ended(Shared& shared);

private:
    std::shared_ptr<Shared> _shared;
    std::thread _thread;
    bool _shutDown = false;
};

}  // namespace Platform
