// The game's backend client against the real decant-server on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Text.h"
#include "Scripts/API/EnvelopeWriter.h"
#include "Scripts/Util/ToSha1.h"
#include "Scripts/API/BackendFixture.h"
#include "Support/LogCapture.h"
#include "Support/ServerProcess.h"

using namespace Platform;
using namespace TestSupport;

#ifdef DECANT_SERVER_EXECUTABLE

namespace {
// One test's client, driven against a server process of its own. `server` stays null until the
// test or StartServer fills it, and ServerLines and ExpectTokenNowhere read through it, so a
// server has to be made before either is called.
struct EndToEndFixture : BackendFixture {
    std::unique_ptr<ServerProcess> server;
    LogCapture clientLog;

    // Points the client at the new process as its last step, so it has to come before StartUp,
    // which connects to LIVE_WSS_SERVER. The certificate comes from the fixture's own authority
    // and names both forms of the loopback host.
    void StartServer() {
        server = std::make_unique<ServerProcess>(DECANT_SERVER_EXECUTABLE, dir.Path() / "server",
                                                 ca.IssueServerCertificate({"localhost", "127.0.0.1"}),
                                                 DECANT_SIGNING_SECRET_FILE);
        ASSERT_TRUE(server->Running()) << server->LogText();
        WebSocketManager::LIVE_WSS_SERVER = server->Url();
    }
    std::size_t ServerLines(const std::string& fragment) const {
        std::size_t count = 0;
        // Adds one for a line that holds the fragment, however often it occurs there. The log is
        // read afresh at each call, so the count can be polled while the server is still writing.
        for (const std::string& line : Split(server->LogText(), '\n')) count += line.find(fragment) != std::string::npos;
        return count;
    }
    // No line of either side shows the token.
    void ExpectTokenNowhere(const std::string& token) {
        // An empty token would be found at position 0 of every text, and the checks below would
        // then fail without any leak.
        ASSERT_FALSE(token.empty());
        for (const LogEntry& entry : clientLog.Entries()) EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
        EXPECT_EQ(server->LogText().find(token), std::string::npos);
        const std::string crashLog = SaveLoadManager::LoadFile("crash.jsonl", "Analytics");
        EXPECT_EQ(crashLog.find(token), std::string::npos);
    }
    // The pattern's finest unit is the second, so this polls every 20 ms until the text changes
    // and returns within about a second.
    static void WaitForTheNextSecond() {
        const std::string now = LocalNowText(kDateTimePattern);
        while (LocalNowText(kDateTimePattern) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Plays a new run of the game inside the same process. The close has to be seen before local
    // state is loaded again, otherwise the old connection would still count as the new run's. The
    // server keeps running and keeps what it knows of the player.
    void Restart() {
        APIManager::CloseConnection();
        ASSERT_TRUE(PumpUntil([] { return !APIManager::IsConnected(); }));
        LoadLocalState();
    }
};
}  // namespace

TEST_F(EndToEndFixture, TheFirstRunRegistersAndTheSecondAuthenticatesWithoutShowingTheToken) {
    StartServer();
    LoadLocalState();
    const ConnectionStatus first = StartUp();
    EXPECT_TRUE(first.IsOpen);
    EXPECT_TRUE(first.IsAuthed);
    EXPECT_TRUE(APIManager::NewUserRegistered());
    const std::string token = data->AccessToken();
    struct stat info {};
    ASSERT_EQ(::stat(SaveLoadManager::GetPath(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY).c_str(), &info), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Both sessions' first reload has id 1; made in the same second they would be the same envelope
    // byte for byte, which the server rightly answers as a replay ("skipped").
    WaitForTheNextSecond();
    Restart();
    EXPECT_EQ(data->AccessToken(), token);
    const ConnectionStatus second = StartUp();
    EXPECT_TRUE(second.IsAuthed);
    EXPECT_FALSE(APIManager::NewUserRegistered());
    EXPECT_EQ(ServerLines("user_register"), 1u);
    // The log spans both runs: one registration in all, and one line naming user_auth for each of
    // the two start-ups. The first run therefore authenticates as well as registers.
    EXPECT_EQ(ServerLines("user_auth"), 2u);
    ExpectTokenNowhere(token);
}

TEST_F(EndToEndFixture, ARequestQueuedOfflineIsReplayedOnceTheServerIsUpAndAnsweredOnce) {
    // Offline: nothing listens where the game looks.
    WebSocketManager::LIVE_WSS_SERVER = "wss://127.0.0.1:1/";
    LoadLocalState();
    APIManager::QueueRequestAndSend("hello");
    PumpSeconds(1.0);
    // A summary entry is the id and the name, with "done" added once the request is processed.
    // Still being unmarked here is what makes it due for sending later.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"1 hello"}));

    StartServer();
    // StartServer has just replaced the dead address, and the queue is loaded before StartUp so
    // that the waiting request is there when the connection opens.
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    EXPECT_TRUE(StartUp().IsAuthed);
    // Answered requests stay in the list, marked as done. The reload made by StartUp takes id 2,
    // the next after the queued one.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"1 hello done", "2 user_reload done"}));
    EXPECT_EQ(ServerLines("hello id=1 -> hello"), 1u);

    // The same envelope again, as a replay after a lost answer would send it: carried out once only.
    const std::string stored = APIManager::QueuedRequests()[0]->request_message;
    // Goes straight to the socket, past the queue, so the bytes and the id are those of the first
    // sending and no new record is made.
    WebSocketManager::Send(stored, 0);
    ASSERT_TRUE(PumpUntil([&] { return ServerLines("hello id=1 -> skipped") == 1; }));
    EXPECT_EQ(ServerLines("hello id=1 -> hello"), 1u);
}

// A player back after eight days offline: the request queued then is past the server's window. It
// is refused by name and dropped, and the request behind it is answered on the same connection.
TEST_F(EndToEndFixture, ARequestQueuedEightDaysAgoIsDroppedAndTheOneBehindItAnswered) {
    StartServer();
    LoadLocalState();
    ASSERT_TRUE(StartUp().IsAuthed);  // registers the player
    Restart();
    // Written in the client's own time pattern, 8 * 24 = 192 hours back, so that age is the only
    // unusual thing about the request.
    const std::string eightDaysAgo = FormatLocalTime(WallClock::now() - std::chrono::hours(8 * 24), kDateTimePattern);
    // Built by hand because WssRequest stamps the current time itself. The signature is taken over
    // the envelope without its signature member plus the secret, and appended last, so the server
    // has no ground to refuse it other than its time.
    EnvelopeMembers members = {{"request", "gift"}, {"request_id", "3"}, {"request_time", eightDaysAgo}};
    members.emplace_back("request_signature", ToSha1::Sha1Sum(EnvelopeWriter::Write(members) + std::string(WssRequest::SigningSecret())));
    RequestQueueList queue = {std::make_shared<RequestQueueRecord>("gift", 3, EnvelopeWriter::Write(members)),
                              std::make_shared<RequestQueueRecord>(WssRequest("hello", 4).QueueRecord())};
    // Overwrites the queue file behind the manager's back; LoadQueue then has to run again, since
    // Restart has already loaded the earlier contents.
    SaveLoadManager::SaveFile(QueueRequestsContainer(queue).ToJsonString(), APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    ASSERT_TRUE(Run(APIManager::LoadQueue()));

    const ConnectionStatus status = StartUp();
    EXPECT_TRUE(status.IsOpen);
    EXPECT_TRUE(status.IsAuthed);
    // "done" means the request will not be sent again, not that it succeeded: the refused gift
    // carries it too. The new reload takes 5, one above the highest id in the file.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"3 gift done", "4 hello done", "5 user_reload done"}));
    EXPECT_EQ(ServerLines("gift id=3 -> error request_expired"), 1u);
    EXPECT_EQ(ServerLines("hello id=4 -> hello"), 1u);
    // The fragment matches any close code from 1000 to 1099, such as the 1008 a bad signature
    // brings. None may appear, as an expired request must not cost the connection.
    EXPECT_EQ(ServerLines(", close 10"), 0u) << server->LogText();
}

TEST_F(EndToEndFixture, AForgedSignatureIsRefusedAndTheConnectionClosed) {
    StartServer();
    LoadLocalState();
    ASSERT_TRUE(StartUp().IsAuthed);
    std::string forged = WssRequest("hello", 50).RequestMessage;
    // The last quote closes the signature, so the character before it is the final hex digit.
    // Swapping 0 for 1 and anything else for 0 is certain to change it and leaves a well-formed
    // signature: "...a" becomes "...0", "...0" becomes "...1".
    const std::size_t digit = forged.rfind('"') - 1;
    forged[digit] = forged[digit] == '0' ? '1' : '0';
    int disconnects = 0;
    EventSubscription onDisconnected = APIManager::OnGameGotDisconnected.Add([&] { ++disconnects; });
    WebSocketManager::Send(forged, 0);
    ASSERT_TRUE(PumpUntil([&] { return disconnects > 0; }));
    EXPECT_FALSE(APIManager::IsConnected());
    EXPECT_TRUE(clientLog.Contains("[APIManager][MessageReceivedHandler] response: error request_id"));
    EXPECT_EQ(ServerLines("-> error authentication_failure, close 1008 (bad signature)"), 1u);
}

TEST_F(EndToEndFixture, AServerWithAnUntrustedCertificateIsRefused) {
    // A second authority that the client has not been told to trust. StartServer cannot serve here
    // because it issues from the fixture's own; the host names are the same, so only the issuer
    // differs.
    TestCertificateAuthority stranger("Not the game's CA");
    server = std::make_unique<ServerProcess>(DECANT_SERVER_EXECUTABLE, dir.Path() / "server",
                                             stranger.IssueServerCertificate({"localhost", "127.0.0.1"}),
                                             DECANT_SIGNING_SECRET_FILE);
    ASSERT_TRUE(server->Running()) << server->LogText();
    WebSocketManager::LIVE_WSS_SERVER = server->Url();
    LoadLocalState();
    const ConnectionStatus status = StartUp();
    EXPECT_FALSE(status.IsOpen);
    EXPECT_FALSE(status.IsAuthed);
    EXPECT_TRUE(clientLog.Contains(LogType::Error, "certificate verify failed"));
    // The refusal falls in the TLS handshake, before any request can be sent, so nobody is
    // registered and no token comes back.
    EXPECT_EQ(ServerLines("user_register"), 0u);
    EXPECT_TRUE(data->AccessToken().empty());
}

#else
// Keeps a skipped test in the results of a build without the server, so that the absence of the
// tests above shows.
TEST(EndToEnd, NeedsTheServer) { GTEST_SKIP() << "decant-server is not part of this build"; }
#endif
