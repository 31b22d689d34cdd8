// decant-server's wss endpoint over real sockets on loopback, spoken to by a test client that
// verifies the certificate like the game does and signs its own envelopes.
#include "Server/WssServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "RunningServer.h"
#include "Server/PlayerStore.h"
#include "Server/RequestHandler.h"
#include "Server/ServerLog.h"
#include "TestEnvelope.h"
#include "TestWssClient.h"

namespace {

using ServerTests::RunningServer;
using ServerTests::SignedEnvelope;
using ServerTests::TestCredentials;
using ServerTests::TestWssClient;
using Json = nlohmann::json;

// Helpers shared by the tests. Each test starts its own server, while the credentials are the same
// for the whole process.
class WssServerTest : public testing::Test {
protected:
    // ASSERT_EQ needs a function returning void. A failure leaves this helper only, and the
    // calling test goes on.
    void Connect(TestWssClient& p_client, RunningServer& p_server) {
        ASSERT_EQ(p_client.Connect(p_server.Port(), TestCredentials::Get().caFile.string()), "");
    }
    // Sends one signed request and takes the next message as its answer, so no earlier answer may
    // still be unread. Without an answer the result is a null Json, which equals none of the
    // expected objects.
    Json Ask(TestWssClient& p_client, const std::string& p_request, int p_id, const ServerTests::Parameters& p_parameters = {}) {
        EXPECT_TRUE(p_client.SendText(SignedEnvelope(p_request, p_id, p_parameters, TestCredentials::Get().secret)));
        const auto answer = p_client.Read();
        return answer ? Json::parse(*answer) : Json();
    }
    // A registered player's user id and token.
    std::pair<std::string, std::string> Register(RunningServer& p_server) {
        // This client closes its connection when the function returns, so a registration adds a
        // connection and a request of its own to the server's log.
        TestWssClient client;
        Connect(client, p_server);
        const Json answer = Ask(client, "user_register", -1,
                                {{"platform", "Linux"}, {"device_id", "d"}, {"language", "English"}, {"app_version", "1.2.0"}});
        return {answer.value("user_id", ""), answer.value("access_token", "")};
    }
};

TEST_F(WssServerTest, APlayerRegistersAuthenticatesReloadsAndIsToldOfReplays) {
    RunningServer server;
    const auto [user, token] = Register(server);
    ASSERT_EQ(user.size(), 32u);

    TestWssClient client;
    Connect(client, server);
    // The player registered with 1.2.0 and now reports 1.1.0, for which the answer must announce
    // an update.
    EXPECT_EQ(Ask(client, "user_auth", -1, {{"user_id", user}, {"access_token", token}, {"app_version", "1.1.0"}}),
              Json::parse(R"({"response":"user_auth","request_id":-1,"update_available":1})"));
    // The client's replay: several queued requests at once, one of them sent twice.
    const std::string reload = SignedEnvelope("user_reload", 2, {}, TestCredentials::Get().secret);
    ASSERT_TRUE(client.SendText(SignedEnvelope("hello", 1, {}, TestCredentials::Get().secret)));
    ASSERT_TRUE(client.SendText(reload));
    ASSERT_TRUE(client.SendText(reload));
    std::vector<Json> answers;
    // The answers are matched by position, so the server has to reply in the order of sending.
    for (int i = 0; i < 3; ++i) {
        const auto answer = client.Read();
        ASSERT_TRUE(answer);
        answers.push_back(Json::parse(*answer));
    }
    EXPECT_EQ(answers[0], Json::parse(R"({"response":"hello","request_id":1})"));
    EXPECT_EQ(answers[1], Json::parse(R"({"response":"user_reload","request_id":2,"country":"ES"})"));
    EXPECT_EQ(answers[2], Json::parse(R"({"response":"skipped","request_id":2})"));
    client.Close();
    // Waits up to two seconds (200 times 10 ms) for the server to finish with the closed
    // connections before its log is read.
    for (int i = 0; i < 200 && server.OpenConnections() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // One line per connection and per request; the token reached the client only.
    const std::vector<std::string> lines = server.LogLines();
    // Two connections: the one inside Register and this client's.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("[Connection]") != std::string::npos; }), 2);
    // Five requests: user_register, user_auth, hello and user_reload twice. The skipped duplicate
    // counts too.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("[Request]") != std::string::npos; }), 5);
    for (const std::string& line : lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(WssServerTest, RefusalsAnswerWhenTheyCanAndCloseWithTheirCode) {
    // The small limit lets the 2000-byte padding below exceed it, while the other messages stay
    // within it.
    RunningServer server([](DecantServer::ServerSettings& p_settings) { p_settings.maxMessageBytes = 1024; });
    const std::string& secret = TestCredentials::Get().secret;
    const auto [user, token] = Register(server);
    // Each row should be refused for one reason only. The old authentication carries a valid
    // signature, and the wrong token differs from the real one in its first character: a leading 0
    // becomes 1, anything else becomes 0. The binary row is a valid envelope sent as the wrong
    // message type.
    const struct {
        std::string text;
        bool binary;
        std::string error;  // empty: no answer before the close
        std::uint16_t closeCode;
        const char* why;
    } cases[] = {
        {SignedEnvelope("hello", 1, {}, "forged-secret-0123456789"), false, "authentication_failure", 1008, "forged signature"},
        {SignedEnvelope("user_auth", -1, {{"user_id", user}, {"access_token", token}, {"app_version", "1.2"}}, secret,
                        "2020-01-01 00:00:00"),
         false, "authentication_failure", 1008, "an authentication replayed long after it was made"},
        {SignedEnvelope("user_auth", -1, {{"user_id", user}, {"access_token", (token[0] == '0' ? "1" : "0") + token.substr(1)}, {"app_version", "1.2"}},
                        secret),
         false, "authentication_failure", 1008, "a wrong token"},
        {"this is not json", false, "", 1007, "not JSON"},
        {"{\"request\":\"hello\",\"request_id\":1}", false, "", 1007, "no signature"},
        {SignedEnvelope("hello", 1, {{"padding", std::string(2000, 'x')}}, secret), false, "", 1009, "over the size limit"},
        {SignedEnvelope("hello", 1, {}, secret), true, "", 1003, "a binary message"},
    };
    for (const auto& c : cases) {
        // Each refusal closes the connection, so every row needs a new client.
        TestWssClient client;
        Connect(client, server);
        ASSERT_TRUE(c.binary ? client.SendBinary(c.text) : client.SendText(c.text)) << c.why;
        const auto answer = client.Read();
        if (!c.error.empty()) {
            ASSERT_TRUE(answer) << c.why;
            EXPECT_EQ(Json::parse(*answer).value("error", ""), c.error) << c.why;
            // The second read has to find the close, which is also what makes the close code
            // available below.
            EXPECT_FALSE(client.Read()) << c.why;
        } else {
            EXPECT_FALSE(answer) << c.why;
        }
        if (c.closeCode == 1009) {
            // The server fails the connection at the frame header, before reading the payload: its
            // close frame may be lost to the reset that the unread payload causes.
            EXPECT_TRUE(client.CloseCode() == 1009 || client.CloseCode() == 0) << client.CloseCode();
        } else {
            EXPECT_EQ(client.CloseCode(), c.closeCode) << c.why;
        }
    }
    // None of that stopped the server.
    TestWssClient client;
    // A new player or login is not needed here: hello is answered on a fresh connection.
    Connect(client, server);
    EXPECT_EQ(Ask(client, "hello", 7).value("response", ""), "hello");
}

TEST_F(WssServerTest, AClientThatDoesNotTrustTheCertificateCannotConnect) {
    RunningServer server;
    TestWssClient untrusting;
    // The prefix comes from the stage that failed, so this also shows that TCP connected and that
    // the WebSocket handshake was never reached.
    EXPECT_NE(untrusting.Connect(server.Port(), TestCredentials::Get().otherCaFile.string()).find("TLS handshake"),
              std::string::npos);
    // Here the CA is the right one and only the host name differs from those in the certificate.
    TestWssClient wrongName;
    EXPECT_NE(wrongName.Connect(server.Port(), TestCredentials::Get().caFile.string(), "decant.example").find("TLS handshake"),
              std::string::npos);
    // Both attempts left a connection line behind; a trusting client still gets in.
    TestWssClient trusting;
    Connect(trusting, server);
    EXPECT_EQ(Ask(trusting, "hello", 1).value("response", ""), "hello");
}

TEST_F(WssServerTest, SlowAndSurplusClientsAreDroppedWhileOthersAreServed) {
    // One second for the handshake keeps the silent connections short, well inside the five
    // seconds allowed below. Three connections are few enough to fill by hand.
    RunningServer server([](DecantServer::ServerSettings& p_settings) {
        p_settings.handshakeTimeoutSeconds = 1;
        p_settings.maxConnections = 3;
    });
    // Silent after connecting, and a TLS handshake that stops halfway: both are dropped.
    EXPECT_TRUE(ServerTests::ServerDropsRawConnection(server.Port(), "", std::chrono::seconds(5)));
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after three bytes.
    EXPECT_TRUE(ServerTests::ServerDropsRawConnection(server.Port(), std::string("\x16\x03\x01\x00\xff", 5),
                                                      std::chrono::seconds(5)));

    // These stay open together to take all three places. The two dropped connections above must
    // have given theirs back, or the third would be refused.
    TestWssClient first, second, third;
    Connect(first, server);
    Connect(second, server);
    Connect(third, server);
    TestWssClient surplus;
    // Any failure will do, as the stage at which a surplus client notices the refusal is not fixed
    // here.
    EXPECT_NE(surplus.Connect(server.Port(), TestCredentials::Get().caFile.string()), "");
    EXPECT_EQ(Ask(first, "hello", 1).value("response", ""), "hello");
    third.Close();
    // The server may notice the close a little later than the client, so this waits up to a second
    // for a free place before the next connection.
    for (int i = 0; i < 100 && server.OpenConnections() > 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TestWssClient late;
    Connect(late, server);
    EXPECT_EQ(Ask(late, "hello", 1).value("response", ""), "hello");

    bool refusedLogged = false;
    // The number in the message is the maxConnections set above.
    for (const std::string& line : server.LogLines()) refusedLogged |= line.find("refused: 3 connections already open") != std::string::npos;
    EXPECT_TRUE(refusedLogged);
}

// A store whose player look-up throws what no layer above expects (not even a std::exception).
struct ThrowingStore : DecantServer::PlayerStore {
    // Has no base class, so a handler for std::exception does not catch it.
    struct Fault {};
    void CreatePlayer(const DecantServer::PlayerRecord&) override {}
    // The only override that throws; the others return fixed values, so a fault in the test comes
    // from this look-up.
    std::optional<DecantServer::PlayerRecord> FindPlayer(std::string_view) override { throw Fault{}; }
    bool RecordAuthentication(std::string_view, std::string_view, std::int64_t) override { return false; }
    DecantServer::ClaimResult ClaimRequest(std::string_view, std::int32_t, std::string_view, std::int64_t) override {
        return DecantServer::ClaimResult::Claimed;
    }
    std::int64_t ForgetClaimsBefore(std::int64_t) override { return 0; }
    std::string Describe() const override { return "throwing"; }
};

// Proves that an unknown exception costs one connection and not a network thread. It builds the
// server directly, in order to pass in its own store.
TEST_F(WssServerTest, AnExceptionInAHandlerDropsItsConnectionAndTheServerServesOn) {
    std::mutex mutex;
    std::vector<std::string> lines;
    DecantServer::ServerLog::SetStderrEnabled(false);
    // The listener can be called from the server's threads, hence the lock. It refers to the two
    // locals above, so it has to be removed before they go.
    DecantServer::ServerLog::SetListener([&](const std::string& p_line) {
        const std::lock_guard lock(mutex);
        lines.push_back(p_line);
    });
    {
        // The server is declared last in this block and so destroyed first, while the settings,
        // store and handler it was given still exist.
        const DecantServer::ServerSettings settings = ServerTests::TestServerSettings();  // two network threads
        ThrowingStore store;
        DecantServer::RequestHandler handler(settings, store);
        DecantServer::WssServer server(settings, handler);
        server.Start();
        // More faults than threads: a thread that died with its first would leave none to serve.
        for (int attempt = 0; attempt < 3; ++attempt) {
            TestWssClient victim;
            ASSERT_EQ(victim.Connect(server.Port(), TestCredentials::Get().caFile.string()), "");
            // The user id and token belong to nobody, which does not matter: the look-up throws
            // before they could be compared.
            ASSERT_TRUE(victim.SendText(SignedEnvelope("user_auth", -1,
                                                       {{"user_id", std::string(32, 'a')}, {"access_token", "t"}, {"app_version", "1.2.0"}},
                                                       TestCredentials::Get().secret)));
            EXPECT_FALSE(victim.Read()) << "the faulty request's connection is dropped";
        }
        TestWssClient next;
        ASSERT_EQ(next.Connect(server.Port(), TestCredentials::Get().caFile.string()), "");
        // hello succeeds with the same store, as it does not depend on the player look-up.
        EXPECT_EQ(Ask(next, "hello", 1).value("response", ""), "hello");
    }
    // The server is gone by now, so the listener can be taken out and the log set back for the
    // tests that follow.
    DecantServer::ServerLog::SetListener({});
    DecantServer::ServerLog::SetStderrEnabled(true);
    const std::lock_guard lock(mutex);
    // One line for each of the three attempts, so every fault was caught and logged once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("[Server] a network thread caught") != std::string::npos; }),
              3);
}

}  // namespace
