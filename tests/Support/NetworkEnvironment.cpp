#include "Support/NetworkEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {
namespace {

std::unique_ptr<Platform::NetworkThread> g_network;

// Made before the first test, shut down after the last one, before main returns.
class NetworkEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { g_network = std::make_unique<Platform::NetworkThread>(); }
    void TearDown() override { g_network.reset(); }
};

const bool kRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);
    return true;
}();

}  // namespace

Platform::NetworkThread& TestNetworkThread() { return *g_network; }

void RestartTestNetworkThread() {
    g_network.reset();
    g_network = std::make_unique<Platform::NetworkThread>();
}

}  // namespace TestSupport
