// The network thread the test program owns for its whole run, as the game's main() owns one. A
// test of the shutdown itself shuts it down and restarts it before it ends.
#pragma once

#include "Platform/Net/NetworkThread.h"

namespace TestSupport {

Platform::NetworkThread& TestNetworkThread();
// A fresh thread in place of the current one (shut down first if it still runs).
void RestartTestNetworkThread();

}  // namespace TestSupport
