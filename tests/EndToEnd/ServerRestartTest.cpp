// The game's client against decant-server when a start-up follows another within the same second:
// the client's ids restart at 1 with an empty queue, so the second start-up sends a "user_reload"
// that is byte for byte the first one. The server must answer it (a read is skipped only within its
// connection), or the start-up would wait for a reload answer that never comes.
#include <gtest/gtest.h>

#include "Platform/Core/Text.h"
#include "Scripts/API/BackendFixture.h"
#include "Support/LogCapture.h"
#include "Support/ServerProcess.h"

using namespace Platform;
using namespace TestSupport;

#ifdef DECANT_SERVER_EXECUTABLE

namespace {

struct ServerRestartFixture : BackendFixture {
    std::unique_ptr<ServerProcess> server;
    LogCapture clientLog;

    std::size_t ServerLines(const std::string& fragment) const {
        std::size_t count = 0;
        for (const std::string& line : Split(server->LogText(), '\n')) count += line.find(fragment) != std::string::npos;
        return count;
    }
};

TEST_F(ServerRestartFixture, TwoStartUpsInOneSecondAreBothAnsweredAndTheLaterReplayIsSkipped) {
    server = std::make_unique<ServerProcess>(DECANT_SERVER_EXECUTABLE, dir.Path() / "server",
                                             ca.IssueServerCertificate({"localhost", "127.0.0.1"}),
                                             DECANT_SIGNING_SECRET_FILE);
    ASSERT_TRUE(server->Running()) << server->LogText();
    WebSocketManager::LIVE_WSS_SERVER = server->Url();

    LoadLocalState();
    ASSERT_TRUE(StartUp().IsAuthed);
    const std::string firstReload = APIManager::QueuedRequests().back()->request_message;
    APIManager::CloseConnection();
    ASSERT_TRUE(PumpUntil([] { return !APIManager::IsConnected(); }));

    LoadLocalState();
    const ConnectionStatus second = StartUp();
    EXPECT_TRUE(second.IsAuthed);
    EXPECT_TRUE(APIManager::PlayerUpdated());
    const std::string secondReload = APIManager::QueuedRequests().back()->request_message;
    if (secondReload != firstReload) GTEST_SKIP() << "the start-ups fell in different seconds; nothing to show";
    EXPECT_EQ(ServerLines("user_reload id=1 -> user_reload"), 2u);

    // On the connection that was answered, the same envelope again is a replay.
    WebSocketManager::Send(secondReload, 0);
    EXPECT_TRUE(PumpUntil([&] { return ServerLines("user_reload id=1 -> skipped") == 1; }));
}

}  // namespace

#endif
