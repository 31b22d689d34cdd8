/*
 * Checks how shutting down the network thread ends the WebSocket connections it runs. Real clients
 * connect over TLS to a scripted peer on this machine, then the thread is shut down while they are
 * open, already dropped by their owner, or still connecting. Client events wait in a queue until
 * DispatchEvents runs on the test's thread, so a surviving client learns of its end only when it
 * is asked. Teardown starts the thread anew.
 */
#include "Platform/Net/NetworkThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Net/WebSocketClient.h"
#include "Support/LogCapture.h"
#include "Support/NetworkEnvironment.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/ScriptedWssPeer.h"
#include "Support/TestCertificates.h"

using namespace Platform;
using namespace TestSupport;
using namespace std::chrono_literals;

namespace {
struct NetworkThreadFixture : ::testing::Test {
    // Declaration order matters from here on: caFile is built from dir, and the peer's certificate
    // is issued by ca, so both must be constructed first.
    ScopedDataDirectory dir;
    TestCertificateAuthority ca;
    std::filesystem::path caFile = dir.Path() / "ca.pem";
    ScriptedWssPeer peer{ca.IssueServerCertificate({"localhost", "127.0.0.1"})};
    std::vector<std::string> events;
    std::vector<EventSubscription> subscriptions;

    void SetUp() override { ca.WriteCertificate(caFile); }
    // Every test here ends the program's network thread: the next test gets a fresh one.
    void TearDown() override { RestartTestNetworkThread(); }

    std::unique_ptr<WebSocketClient> Connect(const std::string& url) {
        WebSocketClientOptions options;
        // The test authority has to be named as trusted, or the peer's certificate would be
        // refused.
        options.caFile = caFile.string();
        auto client = std::make_unique<WebSocketClient>(url, options);
        // The handlers are attached before Connect so that no event can be missed. They capture
        // the fixture, which outlives the clients held in test bodies. All clients write to the
        // same list.
        subscriptions.push_back(client->OnOpen().Add([this] { events.push_back("open"); }));
        subscriptions.push_back(client->OnClose().Add(
            [this](std::uint16_t code, const std::string& reason) { events.push_back("closed " + std::to_string(code) + " " + reason); }));
        subscriptions.push_back(client->OnError().Add([this](const std::string& reason) { events.push_back("error " + reason); }));
        client->Connect();
        return client;
    }
    bool PumpUntilOpen(WebSocketClient& client) {
        // Up to 500 rounds with waits of at most 10 ms bound this to roughly five seconds; a
        // failed connection shows up as a false result.
        for (int i = 0; i < 500 && !client.IsOpen(); ++i) {
            client.DispatchEvents();
            WebSocketClient::WaitForPendingEvents(10ms);
        }
        return client.IsOpen();
    }
};
}  // namespace

TEST_F(NetworkThreadFixture, ShutdownClosesKeptAndDroppedConnectionsGoingAwayAndLeavesSurvivorsQuiet) {
    auto kept = Connect(peer.Url());
    auto dropped = Connect(peer.Url());
    ASSERT_TRUE(PumpUntilOpen(*kept));
    ASSERT_TRUE(PumpUntilOpen(*dropped));
    dropped.reset();  // as the game's objects drop theirs when it quits

    LogCapture log;
    TestNetworkThread().Shutdown(5000ms);
    EXPECT_FALSE(NetworkThread::Running());
    ASSERT_TRUE(peer.WaitForCloseCodes(2));
    // 1001 is the WebSocket close code for going away. The client whose object was already
    // destroyed must send it too, not just the one still held.
    EXPECT_EQ(peer.CloseCodesReceived(), (std::vector<std::uint16_t>{1001, 1001}));
    // The dropped one may have finished its own closing handshake before the shutdown looked: the
    // shutdown then counts the kept one alone.
    EXPECT_TRUE(log.Contains("[NetworkThread] Closed 2 connection(s) going away") ||
                log.Contains("[NetworkThread] Closed 1 connection(s) going away"));

    // The survivor hears how it ended, and nothing it does afterwards reaches a stopped thread.
    events.clear();
    kept->DispatchEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"closed 1001 client going away"}));
    EXPECT_FALSE(kept->Send("after the end"));
    // Closing and destroying a client after its thread has ended must neither hang nor crash.
    kept->Close();
    kept.reset();

    auto late = Connect(peer.Url());
    late->DispatchEvents();
    // The first entry is the survivor's close from above; the second is the error for the new
    // client, which is reported as an event instead of being thrown.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events.back().find("no network thread is running"), std::string::npos) << events.back();
    EXPECT_TRUE(log.Contains(LogType::Error, "no network thread is running"));
    EXPECT_EQ(late->State(), WebSocketState::Closed);
}

TEST_F(NetworkThreadFixture, AConnectStillInProgressIsAbandonedWithinTheBound) {
    // The peer leaves the TLS handshake hanging, so the connection can't complete by itself and
    // the shutdown has to abandon it.
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    auto connecting = Connect(peer.Url());
    LogCapture log;
    TestNetworkThread().Shutdown(5000ms);
    EXPECT_TRUE(log.Contains("[NetworkThread] Closed 1 connection(s) going away"));
    EXPECT_FALSE(log.Contains(LogType::Warning, "did not finish"));
    connecting->DispatchEvents();
    EXPECT_EQ(connecting->State(), WebSocketState::Closed);
    // The client hears of its end exactly once; whether as a close or an error is left open.
    EXPECT_EQ(events.size(), 1u);
}
