/*
 * Checks the socket layer below the API manager: when it closes, which callback it runs and what
 * it logs. Initialize opens a connection to a scripted peer and installs three callbacks, which
 * write what they get into one list of strings for the tests to compare. A Send starts a tolerance
 * timer on the game clock; a message or an error ends the wait, otherwise the timer closes the
 * socket and runs the sender's time-out. Tests set `networkWait` to zero for stretches in which no
 * traffic is due and restore it before they need the peer again. The last test goes through the
 * full start-up instead.
 */
#include <gtest/gtest.h>

#include "Platform/Core/Text.h"
#include "Scripts/API/BackendFixture.h"
#include "Support/LogCapture.h"

using namespace Platform;
using namespace TestSupport;

namespace {
// The connection alone, with recording callbacks in place of the API manager's.
struct WebSocketManagerFixture : BackendFixture {
    // Each entry starts with "message", "error" or "closed", which is what Count matches on. Error
    // texts are cut to 20 characters.
    std::vector<std::string> calls;
    double lastCloseTime = -1;

    void Open(float tolerance = 3.0f) {
        WebSocketManager::Initialize(
            tolerance, [this](const std::string& m) { calls.push_back("message " + m); },
            [this](const std::string& r) { calls.push_back("error " + r.substr(0, 20)); },
            [this](std::uint16_t code, const std::string& m) {
                calls.push_back("closed " + std::to_string(code) + " " + m);
                lastCloseTime = Time::timeAsDouble();
            });
    }
    void OpenAndWait() {
        Open();
        ASSERT_TRUE(PumpUntil([] { return WebSocketManager::IsOpen(); }));
        // Drops whatever opening the connection recorded, so a test can compare the whole list
        // with what its own steps caused.
        calls.clear();
    }
    std::size_t Count(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a starts-with test.
            return c.rfind(prefix, 0) == 0;
        }));
    }
};
}  // namespace

TEST_F(WebSocketManagerFixture, ASendWaitsItsToleranceOrThreeSecondsThenClosesAndTimesOutOnce) {
    backend.Set("silent", [](const Json&) { return std::vector<PeerReply>{}; });
    struct Case {
        float tolerance;
        double expectedWait;
    };
    // Zero and negative tolerances fall back to three seconds; 5 is taken as given. Each round
    // opens anew, since the one before ends with the socket closed.
    for (const Case c : {Case{0.0f, 3.0}, Case{-1.0f, 3.0}, Case{5.0f, 5.0}}) {
        OpenAndWait();
        LogCapture log;
        int timeouts = 0;
        const double sentAt = Time::timeAsDouble();
        WebSocketManager::Send(R"({"request":"silent"})", c.tolerance, [&] { ++timeouts; });
        networkWait = std::chrono::milliseconds(0);  // nothing is coming
        ASSERT_TRUE(PumpUntil([&] { return timeouts > 0; }, 10.0)) << c.tolerance;
        networkWait = std::chrono::milliseconds(5);
        EXPECT_NEAR(lastCloseTime - sentAt, c.expectedWait, 0.05) << c.tolerance;
        // Code 0 with this text marks a close made by the client; a close from the server brings
        // the server's own code.
        EXPECT_EQ(calls, (std::vector<std::string>{"closed 0 [Client closed socket]"}));
        EXPECT_TRUE(log.Contains(Format("We wait {0} because {1}", c.expectedWait, c.tolerance)));
        EXPECT_FALSE(WebSocketManager::IsOpen());
        EXPECT_EQ(WebSocketManager::Status(), WebSocketState::Unknown);
        PumpSeconds(0.5);
        EXPECT_EQ(timeouts, 1);
    }
}

TEST_F(WebSocketManagerFixture, TheSecondSendRestartsTheTimerAndAMessageStopsItAndClearsTheTimeOut) {
    backend.Set("silent", [](const Json&) { return std::vector<PeerReply>{}; });
    OpenAndWait();
    int timeouts = 0;
    networkWait = std::chrono::milliseconds(0);
    WebSocketManager::Send(R"({"request":"silent"})", 0, [&] { ++timeouts; });
    PumpSeconds(2.0);
    WebSocketManager::Send(R"({"request":"silent"})", 0, [&] { ++timeouts; });
    // With the three-second default the first send would expire at 3 s. The second, sent at 2 s,
    // moves that to 5 s, so at 4 s the socket must still be open.
    PumpSeconds(2.0);  // four seconds after the first send: the second restarted the wait
    EXPECT_TRUE(WebSocketManager::IsOpen());

    networkWait = std::chrono::milliseconds(5);
    // The text answers neither request by name; the arrival of a message is enough to stop the
    // timer.
    peer.SendToAll(R"({"response":"late"})");
    ASSERT_TRUE(PumpUntil([&] { return Count("message") == 1; }));
    EXPECT_FALSE(WebSocketManager::IsToleranceTimerRunning());
    // A later error finds no time-out callback to run.
    peer.DropAll();
    ASSERT_TRUE(PumpUntil([&] { return Count("error") == 1; }));
    // Longer than the three-second wait, so a timer or callback left over from either send would
    // show up in the counts.
    PumpSeconds(4.0);
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(Count("closed"), 0u);
}

TEST_F(WebSocketManagerFixture, AConnectThatNeverFinishesIsClosedAfterTheToleranceWithoutATimeOut) {
    // The peer accepts the connection but never completes the TLS handshake, so the tolerance
    // given to Initialize has to end the attempt. No Send was made, hence there is no time-out
    // callback to run.
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    networkWait = std::chrono::milliseconds(0);
    Open(2.0f);
    const double openedAt = Time::timeAsDouble();
    ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }, 5.0));
    EXPECT_NEAR(lastCloseTime - openedAt, 2.0, 0.05);
    EXPECT_EQ(calls, (std::vector<std::string>{"closed 0 [Client closed socket]"}));
    EXPECT_EQ(WebSocketManager::Status(), WebSocketState::Unknown);
}

TEST_F(WebSocketManagerFixture, InitializeWhileOpenReportsAClientCloseToTheNewCallbackFirst) {
    OpenAndWait();
    std::vector<std::string> second;
    LogCapture log;
    WebSocketManager::Initialize(
        3.0f, [](const std::string&) {}, [](const std::string&) {},
        [&](std::uint16_t code, const std::string& m) { second.push_back(std::to_string(code) + " " + m); });
    // Checked without pumping in between: the close is reported before Initialize returns, and to
    // the callbacks just passed in, while the old ones hear nothing.
    EXPECT_EQ(second, (std::vector<std::string>{"0 [Client closed socket]"}));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains("[WSS] Web Socket is not null and is open. We close it"));
    ASSERT_TRUE(PumpUntil([] { return WebSocketManager::IsOpen(); }));
    EXPECT_EQ(peer.ConnectionsAccepted(), 2u);
    EXPECT_EQ(second.size(), 1u);  // the old connection's own close never arrives
}

TEST_F(WebSocketManagerFixture, AClientErrorRunsBothHandlersInOrderAndThePendingTimeOutOnce) {
    // Dropping the connection without a close frame reaches the client as an error, not as a
    // close.
    backend.Set("drop", [](const Json&) { return std::vector{PeerReply::DropConnection()}; });
    OpenAndWait();
    LogCapture log;
    int timeouts = 0;
    WebSocketManager::Send(R"({"request":"drop"})", 5.0f, [&] { ++timeouts; });
    ASSERT_TRUE(PumpUntil([&] { return Count("error") == 1; }));
    // The error runs the waiting time-out at once instead of after the five seconds. The six
    // seconds pumped at the end outlast that tolerance and show it is not run again.
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(WebSocketManager::IsToleranceTimerRunning());
    std::vector<std::string> order;
    // Both handlers log a line of their own, so the order of the two lines gives the order in
    // which they ran.
    for (const std::string& line : log.Lines(LogType::Info)) {
        if (line.find("[WEB SOCKET ERROR] Open? False") != std::string::npos) order.push_back("dummy");
        if (line.find("[WEBSOCKETERROR] Open p_webSocket? False Open webSocketFalse Status webSocket Closed") != std::string::npos) {
            order.push_back("error");
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"dummy", "error"}));
    EXPECT_NE(WebSocketManager::webSocket(), nullptr);  // the connection object stays
    PumpSeconds(6.0);
    EXPECT_EQ(timeouts, 1);
}

// A close from the server does not count as an answer. The timer goes on to its two seconds,
// closes again with code 0 and only then runs the time-out, so one send leads to two "closed"
// entries.
TEST_F(WebSocketManagerFixture, AServerCloseLeavesTheTimerRunningToCloseAgainAndTimeOut) {
    backend.Set("bye", [](const Json&) { return std::vector{PeerReply::CloseWith(4000, "maintenance")}; });
    OpenAndWait();
    int timeouts = 0;
    WebSocketManager::Send(R"({"request":"bye"})", 2.0f, [&] { ++timeouts; });
    ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
    EXPECT_EQ(calls.back(), "closed 4000 maintenance");
    EXPECT_EQ(timeouts, 0);
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 3.0));
    EXPECT_EQ(calls.back(), "closed 0 [Client closed socket]");
}

TEST_F(WebSocketManagerFixture, NoLineCarriesTheAccessTokenOfASentOrReceivedMessage) {
    backend.Set("user_auth", [](const Json&) {
        // The spaces around the colon are deliberate: the token has to be blanked in a received
        // text that is not written compactly, too.
        return std::vector{PeerReply::Text(R"({"response":"x","access_token" : "tok-SECRET-123","n":1})")};
    });
    OpenAndWait();
    LogCapture log;
    WebSocketManager::Send(R"({"request":"user_auth","user_id":"u","access_token":"tok-SECRET-123","app_version":"1"})", 0);
    ASSERT_TRUE(PumpUntil([&] { return Count("message") == 1; }));
    // Looks for the front part of the token, so a line that shows it cut short fails as well.
    for (const LogEntry& entry : log.Entries()) EXPECT_EQ(entry.text.find("tok-SECRET"), std::string::npos) << entry.text;
    EXPECT_TRUE(log.Contains(R"([WebSocketManager][SEND] {"request":"user_auth","user_id":"u","access_token":"","app_version":"1"})"));
    EXPECT_TRUE(log.Contains(R"("access_token" : "","n":1})"));
}

TEST_F(WebSocketManagerFixture, ACertificateNamingTheHostOnlyInItsCommonNameIsRefusedBeforeTheTokenGoesOut) {
    // Issued by the authority the client trusts, so the chain holds and only the host name check
    // can refuse it.
    ScriptedWssPeer commonNameOnly(ca.IssueCommonNameOnlyCertificate("localhost"));
    commonNameOnly.SetResponder([this](const std::string& text) { return backend.Answer(text); });
    WebSocketManager::LIVE_WSS_SERVER = commonNameOnly.Url("localhost");
    // With credentials stored, the start-up has a token it could send; without them the empty list
    // of received messages would prove little.
    data->SavePlayerCredentials("user-7", "tok-STORED-456");
    LogCapture log;
    const ConnectionStatus status = StartUp();
    EXPECT_FALSE(status.IsOpen);
    EXPECT_FALSE(status.IsAuthed);
    // At least one, because the client may try again. The connections are accepted, yet no message
    // gets through on them.
    EXPECT_GE(commonNameOnly.ConnectionsAccepted(), 1u);
    EXPECT_TRUE(commonNameOnly.Received().empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "certificate verify failed: hostname mismatch"));
}
