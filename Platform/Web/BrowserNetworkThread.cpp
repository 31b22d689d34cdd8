// NetworkThread in the browser: the browser's sockets do their I/O themselves and report on the
// main thread, so there is no thread to run; the object only marks the time in which connecting
// is allowed, as the native one does.
#include "Platform/Net/NetworkThread.h"

namespace Platform {
namespace {
bool g_browserNetworkRunning = false;
}

NetworkThread::NetworkThread() { g_browserNetworkRunning = true; }
NetworkThread::~NetworkThread() { Shutdown(); }
void NetworkThread::Shutdown(std::chrono::milliseconds) {
    if (_shutDown) return;
    _shutDown = true;
    g_browserNetworkRunning = false;
}
bool NetworkThread::Running() { return g_browserNetworkRunning; }

}  // namespace Platform
