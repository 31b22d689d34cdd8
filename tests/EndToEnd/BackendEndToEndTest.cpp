// The game's backend client against decant-server itself, on loopback: the real executable in a
// child process with a certificate of a test CA, the game's own API manager and connection.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "DecantServerProcess.h"
#include "Platform/Core/Log.h"
#include "Platform/Net/WebSocketClient.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/DataDirectory.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/API/WebSocketManager.h"
#include "Scripts/API/WssRequest.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Util/ToSha1.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/TestCertificates.h"

namespace {

using TestSupport::DecantServerProcess;

// The temporary stream is flushed and closed at the end of the statement, so the whole text is
// written before the server is started on it.
void WriteFile(const std::filesystem::path& p_file, const std::string& p_text) { std::ofstream(p_file) << p_text; }

// Counts lines, not occurrences: a line holding the fragment twice still adds 1.
std::size_t CountContaining(const std::vector<std::string>& p_lines, std::string_view p_fragment) {
    std::size_t count = 0;
    for (const std::string& line : p_lines) count += line.find(p_fragment) != std::string::npos;
    return count;
}

// Joins a running server process and the game's managers in one test process. Members are built in
// order and destroyed in reverse: the paths derive from the data directory, so it comes first. The
// saved values are read at construction, before SetUp changes the static settings they come from.
struct BackendEndToEnd : ::testing::Test {
    TestSupport::ScopedDataDirectory dir;
    Platform::LogCapture gameLog;
    Platform::HeadlessApp app{60};
    TestSupport::TestCertificateAuthority ca;
    TestSupport::TestCertificateAuthority otherCa{"Someone Else's CA"};
    std::filesystem::path serverFolder = dir.Path() / "server";
    std::filesystem::path caFile = serverFolder / "ca.pem";
    std::filesystem::path otherCaFile = serverFolder / "other-ca.pem";
    std::unique_ptr<DecantServerProcess> server;
    Platform::GameObject* managers = nullptr;
    DataManager* data = nullptr;

    std::string savedUrl = WebSocketManager::LIVE_WSS_SERVER;
    std::string savedCaFile = WebSocketManager::CA_FILE;
    std::int32_t savedRequestId = RequestId::Peek();

    void SetUp() override { StartServerWith({}); }

    // Can be called again within a test to run the server with other arguments. The store folder
    // and the test CA stay the same, so players and the CA file remain valid, and the game's
    // managers are kept.
    void StartServerWith(std::vector<std::string> p_arguments) {
        std::filesystem::create_directories(serverFolder);
        const TestSupport::PemPair certificate = ca.IssueServerCertificate({"localhost", "127.0.0.1"});
        WriteFile(serverFolder / "server.crt", certificate.certificate);
        WriteFile(serverFolder / "server.key", certificate.privateKey);
        WriteFile(serverFolder / "signing-secret", Platform::BuildSettings::kSigningSecret);
        ca.WriteCertificate(caFile);
        otherCa.WriteCertificate(otherCaFile);
        server = std::make_unique<DecantServerProcess>(
            DecantServerProcess::Files{serverFolder, serverFolder / "server.crt", serverFolder / "server.key",
                                       serverFolder / "signing-secret"},
            std::move(p_arguments));
        StartServer();
        // The port is known only once the server listens, so the address is set after StartServer.
        // The host name must be one the certificate was issued for.
        WebSocketManager::LIVE_WSS_SERVER = "wss://localhost:" + std::to_string(server->Port()) + "/";
        WebSocketManager::CA_FILE = caFile.string();
        // Created on the first call only. A second call changes the server underneath the same
        // managers.
        if (!managers) {
            managers = Platform::GameObject::Create("Managers");
            data = managers->AddComponent<DataManager>();
            managers->AddComponent<WebSocketManager>();
            managers->AddComponent<APIManager>();
            app.AdvanceFrames(1);
        }
    }

    // Also brings the server back after server->Stop(): the same object reuses its port, so
    // LIVE_WSS_SERVER stays right.
    void StartServer() {
        std::string why;
        ASSERT_TRUE(server->Start(why)) << why;
    }

    void TearDown() override {
        // The server's log is read through the process object, so this has to come before
        // server.reset().
        if (HasFailure()) {
            for (const std::string& line : ServerLog()) std::printf("server: %s\n", line.c_str());
            for (const Platform::LogEntry& entry : gameLog.Entries()) std::printf("game: %s\n", entry.text.c_str());
        }
        // The client side is taken down first, with one frame run after Destroy, while the server
        // is still there. The static settings and the request id outlive the fixture, so they are
        // put back for the next test.
        APIManager::CloseConnection();
        Platform::Destroy(managers);
        app.AdvanceFrames(1);
        server.reset();
        WebSocketManager::LIVE_WSS_SERVER = savedUrl;
        WebSocketManager::CA_FILE = savedCaFile;
        RequestId::Reset(savedRequestId);
    }

    // Game time is virtual, but the server answers in real time. Without the wait of 5 ms for
    // socket events, the frames could run out before an answer had arrived.
    void Frame() {
        app.AdvanceFrames(1);
        Platform::WebSocketClient::WaitForPendingEvents(std::chrono::milliseconds(5));
    }
    // Runs frames until the condition holds, counting 60 frames to a virtual second. The default
    // of 5.0 allows 5 * 60 + 1 = 301 frames. The condition is tested before each frame and once
    // more after the last.
    template <class Condition>
    bool PumpUntil(Condition p_condition, double p_virtualSeconds = 5.0) {
        for (int i = 0; i < static_cast<int>(p_virtualSeconds * 60) + 1; ++i) {
            if (p_condition()) return true;
            Frame();
        }
        return p_condition();
    }
    // True once the routine has ended, false if it is still running after the allowed time, which
    // is 601 frames by default. It tells nothing about whether the routine's work succeeded.
    bool Run(Platform::Routine p_routine, double p_virtualSeconds = 10.0) {
        const Platform::RoutineId id = Platform::Routines::Start(std::move(p_routine));
        return PumpUntil([id] { return !Platform::Routines::IsRunning(id); }, p_virtualSeconds);
    }

    // One run of the game's boot steps that touch the backend: credentials, queue, start-up.
    ConnectionStatus Boot() {
        EXPECT_TRUE(Run(data->LoadPlayerDataAsync()));
        EXPECT_TRUE(Run(APIManager::LoadQueue()));
        ConnectionStatus status;
        EXPECT_TRUE(Run(APIManager::InitializeAsync([&](ConnectionStatus p_status) { status = p_status; }, 3.0f)));
        return status;
    }
    // The game quits: its connection goes with it.
    void Quit() {
        // The managers stay alive, so a later Boot stands for the next run of the game by loading
        // credentials and queue again.
        APIManager::CloseConnection();
        PumpUntil([] { return !APIManager::IsConnected(); });
    }

    std::vector<std::string> ServerLog() const { return server->LogLines(); }
    // The server is another process and may write its line a little later, so the log is read
    // again on each pass while the game keeps running frames.
    bool ServerLogged(std::string_view p_fragment, double p_virtualSeconds = 5.0) {
        return PumpUntil([&] { return CountContaining(ServerLog(), p_fragment) > 0; }, p_virtualSeconds);
    }

    // No line of either side carries the access token.
    void ExpectTokenLoggedNowhere() {
        const std::string token = data->AccessToken();
        // An empty string is found in every line, so the searches below mean something only with a
        // real token.
        ASSERT_FALSE(token.empty());
        for (const Platform::LogEntry& entry : gameLog.Entries()) EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
        for (const std::string& line : ServerLog()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
};

// The two Boot calls share one data directory and one server. The user id has to be the same after
// the second, which shows that the saved credentials were loaded and accepted.
TEST_F(BackendEndToEnd, TheFirstRunRegistersAndSavesCredentialsTheSecondAuthenticates) {
    const ConnectionStatus first = Boot();
    EXPECT_TRUE(first.IsOpen);
    EXPECT_TRUE(first.IsAuthed);
    EXPECT_TRUE(APIManager::NewUserRegistered());
    EXPECT_TRUE(APIManager::PlayerUpdated());
    const std::string user = data->UserId();
    ASSERT_EQ(user.size(), 32u);

    const std::filesystem::path credentials = Platform::DataDirectory::Path() / "Data" / "player_credentials.drux";
    struct stat info {};
    ASSERT_EQ(::stat(credentials.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Quit();

    const ConnectionStatus second = Boot();
    EXPECT_TRUE(second.IsOpen);
    EXPECT_TRUE(second.IsAuthed);
    EXPECT_FALSE(APIManager::NewUserRegistered());
    EXPECT_EQ(data->UserId(), user);
    Quit();

    const std::vector<std::string> log = ServerLog();
    // One registration but two authentications over both runs: the first start-up registers and
    // then authenticates as well.
    EXPECT_EQ(CountContaining(log, "user_register id=-1 -> user_register"), 1u);
    EXPECT_EQ(CountContaining(log, "user=" + user + " user_reload"), 2u) << "one reload per start-up";
    EXPECT_EQ(CountContaining(log, "user_auth id=-1 -> user_auth"), 2u);
    ExpectTokenLoggedNowhere();
}

TEST_F(BackendEndToEnd, ARequestQueuedOfflineIsAnsweredExactlyOnceWhenTheServerIsBack) {
    ASSERT_TRUE(Boot().IsAuthed);
    Quit();
    server->Stop();

    APIManager::QueueRequestAndSend("user_reload");
    // The condition never holds, so this simply runs 4 * 60 + 1 = 241 frames.
    PumpUntil([] { return false; }, 4.0);  // its start-up finds no server
    ASSERT_FALSE(APIManager::QueuedRequests().empty());
    // A copy, so the id and the unprocessed state seen here stay available after Boot has loaded
    // the queue again.
    const RequestQueueRecord queued = *APIManager::QueuedRequests().back();
    ASSERT_EQ(queued.request, "user_reload");
    EXPECT_FALSE(queued.is_processed);

    StartServer();
    const ConnectionStatus status = Boot();
    EXPECT_TRUE(status.IsAuthed);
    EXPECT_TRUE(APIManager::PlayerUpdated());
    PumpUntil([] { return false; }, 1.0);  // a second send of the same record, if any, is answered too
    // The id is part of the text, so reloads sent by the start-ups themselves under other ids are
    // not counted.
    const std::string answered = " user_reload id=" + std::to_string(queued.request_id) + " -> user_reload";
    EXPECT_EQ(CountContaining(ServerLog(), answered), 1u);
    // The record may have left the queue by now. If it is still there, it must be marked
    // processed, or a later start-up could send it again.
    for (const auto& record : APIManager::QueuedRequests()) {
        if (record->request_id == queued.request_id) {
            EXPECT_TRUE(record->is_processed);
        }
    }
    Quit();
    ExpectTokenLoggedNowhere();
}

TEST_F(BackendEndToEnd, AnUntrustedCertificateIsRefusedByTheGame) {
    // The server's certificate is issued by "ca", while the game is now told to accept only the
    // other CA. This must be set before Boot opens the connection.
    WebSocketManager::CA_FILE = otherCaFile.string();
    const ConnectionStatus status = Boot();
    EXPECT_FALSE(status.IsOpen);
    EXPECT_FALSE(status.IsAuthed);
    EXPECT_TRUE(ServerLogged("TLS handshake failed"));
    // No request line at all shows that the game sent nothing over the refused connection.
    EXPECT_EQ(CountContaining(ServerLog(), "[Request]"), 0u);
}

TEST_F(BackendEndToEnd, AForgedSignatureAndAReplayedEnvelopeAreRefusedByTheServer) {
    // The old process has to end first, because the new one opens the same store. The new object
    // picks its own port, which StartServerWith passes to the game.
    server.reset();
    StartServerWith({"--request-window", "600"});
    ASSERT_TRUE(Boot().IsAuthed);

    // The envelope of the start-up's reload, sent again byte for byte: already answered.
    const RequestQueueRecord reload = *APIManager::QueuedRequests().back();
    // Only a request that has been answered makes the second send a replay.
    ASSERT_TRUE(reload.is_processed);
    // Sends the text directly on the connection, without making a new queue record or a new id.
    WebSocketManager::Send(reload.request_message, 0);
    EXPECT_TRUE(ServerLogged(" user_reload id=" + std::to_string(reload.request_id) + " -> skipped"));

    // The same request made an hour ago and signed with the right secret: outside the window.
    std::string old = reload.request_message.substr(0, reload.request_message.rfind(",\"request_signature\"")) + "}";
    // 16 is the length of the searched text "request_time":" with its quotes and colon, so the
    // position is that of the first character of the time.
    const auto time = old.find("\"request_time\":\"") + 16;
    // The time takes 19 characters, 10 for the date, a space and 8 for the clock. The new value
    // has the same length, so the rest of the envelope stays as it was.
    old.replace(time, 19, "2020-01-01 00:00:00");
    // The signature covers the closed JSON object followed by the secret. That is why the brace is
    // put back before hashing, then removed so that the signature can be added as the last member.
    const std::string signature = ToSha1::Sha1Sum(old + Platform::BuildSettings::kSigningSecret);
    old.pop_back();
    WebSocketManager::Send(old + ",\"request_signature\":\"" + signature + "\"}", 0);
    EXPECT_TRUE(ServerLogged("request_time outside the window"));
    // This refusal also ends the connection, unlike the skipped replay above, so the next case
    // needs a new Boot.
    EXPECT_TRUE(PumpUntil([] { return !APIManager::IsConnected(); }));

    // A fresh envelope with one digit of its signature changed.
    ASSERT_TRUE(Boot().IsAuthed);
    std::string forged = WssRequest("hello", RequestId::Id()).RequestMessage;
    // The message ends with the last signature digit, a quote and a brace, so that digit is at
    // size - 3.
    const auto digit = forged.size() - 3;
    // A '0' becomes '1' and anything else becomes '0', so the digit is sure to change.
    forged[digit] = forged[digit] == '0' ? '1' : '0';
    WebSocketManager::Send(forged, 0);
    EXPECT_TRUE(ServerLogged("bad signature"));
    EXPECT_TRUE(PumpUntil([] { return !APIManager::IsConnected(); }));
    ExpectTokenLoggedNowhere();
}

}  // namespace
