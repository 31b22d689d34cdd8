/*
 * Drives a WebSocketClient over TLS against scripted peers in the test process and checks what it
 * reports, then checks URL parsing on its own. The fixture signs its peer's certificate with a
 * test authority and gives each client that authority's file, so the certificates of a test decide
 * whether a connection is accepted. A test scripts the peer's answers, connects and calls Pump,
 * which dispatches events on the test's own thread, where the Recorder's handlers turn them into
 * texts to compare. Handlers must be attached before the connection starts, and a recorder must
 * stay at its address while a client can still dispatch to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Net/WebSocketClient.h"
#include "Platform/Net/WebSocketUrl.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"
#include "Support/ScriptedWssPeer.h"
#include "Support/TestCertificates.h"

using namespace Platform;
using namespace TestSupport;
using namespace std::chrono_literals;

namespace {
// What a client reported, in order, as one text per event.
struct Recorder {
    // Shared by every client a test attaches. A test that opens a second connection clears it
    // first, or Has would match an event of the earlier one.
    std::vector<std::string> events;
    std::vector<EventSubscription> subscriptions;

    // The handlers hold the recorder's address, so it must not be moved or copied once attached.
    // Code and reason are joined by spaces: 1000 with "bye" becomes "closed 1000 bye".
    void Attach(WebSocketClient& client) {
        subscriptions.push_back(client.OnOpen().Add([this] { events.push_back("open"); }));
        subscriptions.push_back(client.OnMessage().Add([this](const std::string& m) { events.push_back("message " + m); }));
        subscriptions.push_back(client.OnClose().Add([this](std::uint16_t code, const std::string& reason) {
            events.push_back("closed " + std::to_string(code) + " " + reason);
        }));
        subscriptions.push_back(client.OnError().Add([this](const std::string& reason) { events.push_back("error " + reason); }));
    }
    bool Has(const std::string& prefix) const {
        for (const auto& e : events) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "error" finds "error could not connect" but not a message that contains the
            // word.
            if (e.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
};

// Delivers the client's events on this thread until the condition holds (or 5 s of real time).
template <class Condition>
bool Pump(WebSocketClient& client, Condition condition, std::chrono::milliseconds limit = 5000ms) {
    // A steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Dispatching comes before the condition, because the handlers change what the condition
        // reads.
        client.DispatchEvents();
        if (condition()) return true;
        // The wait is kept short so that the condition and the deadline are looked at again even
        // when no event comes.
        WebSocketClient::WaitForPendingEvents(10ms);
    }
    // An event that arrived during the last wait still counts; without this round it would be
    // reported as a timeout.
    client.DispatchEvents();
    return condition();
}

// The order of the members matters: caFile needs dir, and the peer's certificate needs ca. Clients
// are locals of the test bodies, so they are gone before the recorder and the peer are destroyed.
struct WebSocketClientFixture : ::testing::Test {
    ScopedDataDirectory dir;
    TestCertificateAuthority ca;
    std::filesystem::path caFile = dir.Path() / "ca.pem";
    ScriptedWssPeer peer{ca.IssueServerCertificate({"localhost", "127.0.0.1"})};
    Recorder recorder;

    // Clients are given only the path, so the file has to exist before the first Connect.
    void SetUp() override { ca.WriteCertificate(caFile); }

    // Returns while the connection is still being made; callers pump until it opens or fails. The
    // recorder is attached before Connect so that even an immediate failure is recorded.
    std::unique_ptr<WebSocketClient> Connect(const std::string& url, std::size_t maxMessage = 1024 * 1024) {
        WebSocketClientOptions options;
        options.caFile = caFile.string();
        options.maxMessageBytes = maxMessage;
        auto client = std::make_unique<WebSocketClient>(url, options);
        recorder.Attach(*client);
        client->Connect();
        return client;
    }
};
}  // namespace

TEST_F(WebSocketClientFixture, OpensSendsReceivesAndClosesInOrderOnTheDispatchingThread) {
    peer.SetResponder([](const std::string& m) { return std::vector{PeerReply::Text("echo:" + m)}; });
    auto client = Connect(peer.Url());
    // Nothing has been dispatched yet, and this check relies on the state not moving to open
    // before that happens.
    EXPECT_EQ(client->State(), WebSocketState::Connecting);
    EXPECT_FALSE(client->Send("too early"));  // nothing is sent before the open

    ASSERT_TRUE(Pump(*client, [&] { return recorder.Has("open"); })) << ::testing::PrintToString(recorder.events);
    EXPECT_TRUE(client->IsOpen());
    EXPECT_TRUE(client->Send("one"));
    // The last two bytes are one UTF-8 character, which has to pass through both directions
    // unchanged.
    EXPECT_TRUE(client->Send("two \xC3\xA9"));
    // Three events are the open and the two echoes. The comparison of the whole list then also
    // proves their order.
    ASSERT_TRUE(Pump(*client, [&] { return recorder.events.size() >= 3; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "message echo:one", "message echo:two \xC3\xA9"}));

    client->Close(1000, "bye");
    // Close only begins the closing handshake; the state becomes Closed with the closed event.
    EXPECT_EQ(client->State(), WebSocketState::Closing);
    ASSERT_TRUE(Pump(*client, [&] { return recorder.Has("closed"); }));
    EXPECT_EQ(recorder.events.back(), "closed 1000 bye");
    EXPECT_EQ(client->State(), WebSocketState::Closed);
    EXPECT_FALSE(client->Send("after"));
    // Neither "too early" nor "after" is here: a refused Send is dropped, not queued for later.
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"one", "two \xC3\xA9"}));
}

TEST_F(WebSocketClientFixture, APeerCloseGivesItsCodeAndReasonAndADropGivesAnError) {
    peer.SetResponder([](const std::string& m) {
        // One peer serves both halves of the test: the text "close" gets a close frame with 4001,
        // from the range left to applications, and other texts get a cut connection.
        if (m == "close") return std::vector{PeerReply::CloseWith(4001, "go away")};
        return std::vector{PeerReply::DropConnection()};
    });
    auto closing = Connect(peer.Url());
    ASSERT_TRUE(Pump(*closing, [&] { return closing->IsOpen(); }));
    closing->Send("close");
    ASSERT_TRUE(Pump(*closing, [&] { return recorder.Has("closed"); }));
    EXPECT_EQ(recorder.events.back(), "closed 4001 go away");
    EXPECT_EQ(closing->State(), WebSocketState::Closed);

    // Without this, the first connection's "closed 4001 go away" would fail the later check that a
    // drop reports no close.
    recorder.events.clear();
    auto dropped = Connect(peer.Url());
    ASSERT_TRUE(Pump(*dropped, [&] { return dropped->IsOpen(); }));
    dropped->Send("drop");
    ASSERT_TRUE(Pump(*dropped, [&] { return recorder.Has("error"); }));
    EXPECT_NE(recorder.events.back().find("lost"), std::string::npos) << recorder.events.back();
    EXPECT_FALSE(recorder.Has("closed"));
    EXPECT_EQ(dropped->State(), WebSocketState::Closed);
}

TEST_F(WebSocketClientFixture, RefusesUntrustedAndMismatchedCertificatesWithAClearReason) {
    // This authority is not in the client's file. The certificate carries the right names, so only
    // the missing trust can cause the refusal.
    TestCertificateAuthority stranger("Unknown CA");
    ScriptedWssPeer untrusted(stranger.IssueServerCertificate({"localhost", "127.0.0.1"}));
    // The opposite case: a trusted issuer but another name. It is reached by host name and by
    // address below, as the two mismatches are reported in different words.
    ScriptedWssPeer otherName(ca.IssueServerCertificate({"backend.invalid"}));
    // Trusted and naming the host, but only as its common name: browsers refuse it, so do we.
    ScriptedWssPeer commonNameOnly(ca.IssueCommonNameOnlyCertificate("localhost"));
    struct Case {
        std::string url;
        std::string why;
    };
    const std::vector<Case> cases = {
        {untrusted.Url(), "certificate verify failed"},
        {otherName.Url("localhost"), "hostname mismatch"},
        {otherName.Url("127.0.0.1"), "IP address mismatch"},
        {commonNameOnly.Url("localhost"), "hostname mismatch"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's log line from satisfying this one.
        LogCapture log;
        recorder.events.clear();
        auto client = Connect(c.url);
        ASSERT_TRUE(Pump(*client, [&] { return recorder.Has("error"); })) << c.url;
        // Exactly one event: a refused certificate gives neither an open before the error nor a
        // close after it.
        ASSERT_EQ(recorder.events.size(), 1u) << c.url;
        EXPECT_NE(recorder.events[0].find(c.why), std::string::npos) << recorder.events[0];
        EXPECT_TRUE(log.Contains(LogType::Error, c.why)) << c.url;
        EXPECT_EQ(client->State(), WebSocketState::Closed);
    }
    // The refusal has to come before any message is sent, and no connection may be left open.
    for (const ScriptedWssPeer* refused : {&untrusted, &commonNameOnly}) {
        EXPECT_TRUE(refused->Received().empty());
        EXPECT_EQ(refused->OpenConnections(), 0u);
    }
}

TEST_F(WebSocketClientFixture, AMessageOverTheLimitEndsTheConnectionWithAnError) {
    // The answer is 2000 bytes against the limit of 1000 that Connect is given below.
    peer.SetResponder([](const std::string&) { return std::vector{PeerReply::Text(std::string(2000, 'x'))}; });
    auto client = Connect(peer.Url(), 1000);
    ASSERT_TRUE(Pump(*client, [&] { return client->IsOpen(); }));
    client->Send("big please");
    ASSERT_TRUE(Pump(*client, [&] { return recorder.Has("error"); }));
    EXPECT_NE(recorder.events.back().find("exceeded 1000 bytes"), std::string::npos) << recorder.events.back();
    // An oversized message is not delivered, not even cut to the limit.
    EXPECT_FALSE(recorder.Has("message"));
}

TEST_F(WebSocketClientFixture, ConnectFailuresAreErrorsNeverOpens) {
    // Taken from a peer that is destroyed at the end of the block, so the port is a valid one on
    // which that peer no longer listens.
    std::uint16_t closedPort = 0;
    {
        ScriptedWssPeer gone(ca.IssueServerCertificate({"localhost"}));
        closedPort = gone.Port();
    }
    // Only the last case depends on this: it reaches the peer and then fails in the upgrade. The
    // first is refused for its scheme and the second finds no listener.
    peer.SetAcceptMode(PeerAcceptMode::RefuseUpgrade);
    struct Case {
        std::string url;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"ws://localhost:" + std::to_string(peer.Port()) + "/", "only wss://"},
        {"wss://127.0.0.1:" + std::to_string(closedPort) + "/", "could not connect"},
        {peer.Url(), "WebSocket handshake"},
    };
    for (const Case& c : cases) {
        recorder.events.clear();
        auto client = Connect(c.url);
        ASSERT_TRUE(Pump(*client, [&] { return recorder.Has("error"); })) << c.url;
        EXPECT_NE(recorder.events.back().find(c.why), std::string::npos) << recorder.events.back();
        EXPECT_FALSE(recorder.Has("open"));
    }
}

TEST_F(WebSocketClientFixture, DroppingTheClientInAHandlerStopsDeliveryAndClosesInTheBackground) {
    peer.SetResponder([](const std::string&) {
        return std::vector{PeerReply::Text("first"), PeerReply::Text("second")};
    });
    auto client = Connect(peer.Url());
    ASSERT_TRUE(Pump(*client, [&] { return client->IsOpen(); }));
    client->Send("go");
    // Both answers queue before anything is delivered.
    ASSERT_TRUE(WebSocketClient::WaitForPendingEvents(3000ms, 2));
    // The recorder subscribed earlier and is expected to run first, so "first" is recorded before
    // this handler destroys the client from inside its own DispatchEvents.
    auto subscription = client->OnMessage().Add([&](const std::string&) { client.reset(); });
    // Removes the "open", so that the list below holds only what this one dispatch delivers.
    recorder.events.clear();
    client->DispatchEvents();
    EXPECT_EQ(client, nullptr);
    // The second message was already queued, yet it must not be delivered once the client is gone.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"message first"}));
    EXPECT_TRUE(peer.WaitForOpenConnections(0));
}

// The count of undelivered events is what a virtual-clock run waits on: one left behind by an
// event taken while it was being queued would end every later wait at once.
TEST_F(WebSocketClientFixture, EveryDeliveredEventLeavesTheUndeliveredCountAsItFoundIt) {
    constexpr int kMessages = 400;
    peer.SetResponder([](const std::string&) {
        std::vector<PeerReply> replies;
        for (int i = 0; i < kMessages; ++i) replies.push_back(PeerReply::Text("m" + std::to_string(i)));
        return replies;
    });
    auto client = Connect(peer.Url());
    ASSERT_TRUE(Pump(*client, [&] { return client->IsOpen(); }));
    int messages = 0;
    auto counter = client->OnMessage().Add([&](const std::string&) { ++messages; });
    for (int round = 0; round < 10; ++round) {
        // The counter runs on across rounds: the first round ends at 400, the second at 800.
        const int expected = messages + kMessages;
        client->Send("burst");
        // Delivery races the network thread's queueing on purpose: no wait between dispatches.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (messages < expected && std::chrono::steady_clock::now() < end) client->DispatchEvents();
        ASSERT_EQ(messages, expected) << "round " << round;
        // With no time to wait, the answer depends only on the count: true here would mean that a
        // delivered event is still counted as pending.
        EXPECT_FALSE(WebSocketClient::WaitForPendingEvents(0ms)) << "round " << round;
    }
}

TEST(WebSocketUrl, AcceptsWssHostsPortsAndTargetsOnly) {
    struct Case {
        std::string url;
        bool ok;
        std::string host;
        std::uint16_t port;
        std::string target;
        bool address;
    };
    // Accepted rows show the normal form: scheme and host in lower case, port 443 and target "/"
    // when absent, the fragment dropped and the brackets of an IPv6 address removed. Refused rows
    // cover other schemes, an empty host, port 0, a port above 65535, user information and an
    // unclosed bracket.
    const std::vector<Case> cases = {
        {"wss://localhost:8443/", true, "localhost", 8443, "/", false},
        {"WSS://Example.ORG", true, "example.org", 443, "/", false},
        {"wss://127.0.0.1:9/api?x=1#frag", true, "127.0.0.1", 9, "/api?x=1", true},
        {"wss://[::1]:8443/", true, "::1", 8443, "/", true},
        {"ws://localhost:8443/", false, "", 0, "", false},
        {"https://localhost/", false, "", 0, "", false},
        {"wss://:8443/", false, "", 0, "", false},
        {"wss://localhost:0/", false, "", 0, "", false},
        {"wss://localhost:99999/", false, "", 0, "", false},
        {"wss://user:pw@localhost/", false, "", 0, "", false},
        {"wss://[::1/", false, "", 0, "", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto url = WebSocketUrl::Parse(c.url, &error);
        // This must stop the test on a mismatch, because the lines below dereference the result.
        ASSERT_EQ(url.has_value(), c.ok) << c.url << " " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->target, c.target) << c.url;
        EXPECT_EQ(url->hostIsAddress, c.address) << c.url;
    }
    // The host is stored without brackets, so the header has to put them back to keep the address
    // apart from the port.
    EXPECT_EQ(WebSocketUrl::Parse("wss://[::1]:8443/")->HostHeader(), "[::1]:8443");
}
