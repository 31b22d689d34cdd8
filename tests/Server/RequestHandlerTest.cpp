// The protocol without sockets: the handler over a SQLite store in a temporary folder.
#include "Server/RequestHandler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Server/Digest.h"
#include "Server/ServerLog.h"
#include "Server/SqlitePlayerStore.h"
#include "RunningServer.h"
#include "TestEnvelope.h"

namespace {

using namespace DecantServer;
using ServerTests::LocalRequestTime;
using ServerTests::Parameters;
using ServerTests::SignedEnvelope;
using Json = nlohmann::json;

struct Exchange {
    Outcome outcome;
    Json answer;  // null when nothing was sent
};

class RequestHandlerTest : public testing::Test {
protected:
    // The store opens its file inside _folder, and the handler is given the settings and the
    // store, so the members must stay declared in that order.
    RequestHandlerTest()
        : _settings(ServerTests::TestServerSettings()),
          _store((_folder.Path() / "players.sqlite3").string()),
          _handler(_settings, _store) {
        ServerLog::SetStderrEnabled(false);
        // The listener is shared by the whole process and captures this fixture, so the destructor
        // has to remove it before _log goes away.
        ServerLog::SetListener([this](const std::string& p_line) { _log.push_back(p_line); });
    }
    ~RequestHandlerTest() override {
        ServerLog::SetListener({});
        ServerLog::SetStderrEnabled(true);
    }

    // An empty answer leaves the JSON null. Reading a field of it with value() then throws, so a
    // test that expects an answer fails when none was sent.
    Exchange SendText(Session& p_session, const std::string& p_text) {
        Exchange exchange{_handler.Handle(p_session, p_text), nullptr};
        if (!exchange.outcome.answer.empty()) exchange.answer = Json::parse(exchange.outcome.answer);
        return exchange;
    }
    // The default time is worked out anew at each call, so a request is stamped with the moment it
    // is sent unless the test passes another time.
    Exchange Send(Session& p_session, const std::string& p_request, int p_id, const Parameters& p_parameters = {},
                  const std::string& p_time = LocalRequestTime()) {
        return SendText(p_session, SignedEnvelope(p_request, p_id, p_parameters, _settings.secret, p_time));
    }
    // Registers a player; gives its user id and token.
    std::pair<std::string, std::string> Register(const std::string& p_version = "1.2.0") {
        // The registration runs on a session of its own, so the caller's session is still
        // unauthenticated and needs Authenticate.
        Session session;
        const Exchange registered = Send(session, "user_register", -1,
                                         {{"platform", "Linux"}, {"device_id", "d1"}, {"language", "English"},
                                          {"app_version", p_version}});
        // An error answer lacks both fields and gives two empty strings here instead of an
        // exception.
        return {registered.answer.value("user_id", ""), registered.answer.value("access_token", "")};
    }
    // Checks nothing itself, so the same helper serves tests that expect a refusal.
    Exchange Authenticate(Session& p_session, const std::string& p_user, const std::string& p_token,
                          const std::string& p_version = "1.2.0") {
        return Send(p_session, "user_auth", -1, {{"user_id", p_user}, {"access_token", p_token}, {"app_version", p_version}});
    }

    ServerTests::TemporaryFolder _folder;
    ServerSettings _settings;
    SqlitePlayerStore _store;
    RequestHandler _handler;
    std::vector<std::string> _log;
};

TEST_F(RequestHandlerTest, RegisterGivesAFreshIdAndTokenAndKeepsOnlyTheTokensHash) {
    Session session;
    const Exchange registered = Send(session, "user_register", -1,
                                     {{"platform", "Linux 6.1"}, {"device_id", "d1"}, {"language", "English"},
                                      {"app_version", "1.2.0"}});
    ASSERT_EQ(registered.answer.value("response", ""), "user_register") << registered.outcome.answer;
    EXPECT_EQ(registered.answer["request_id"], -1);
    EXPECT_EQ(registered.outcome.close, CloseCode::None);
    const std::string user = registered.answer["user_id"];
    const std::string token = registered.answer["access_token"];
    EXPECT_EQ(user.size(), 32u);
    EXPECT_EQ(token.size(), 64u);

    const auto stored = _store.FindPlayer(user);
    ASSERT_TRUE(stored);
    // The store holds the hash of the token, so the token itself is known only from the
    // registration answer.
    EXPECT_EQ(stored->tokenHash, Sha256Hex(token));
    EXPECT_EQ(stored->platform, "Linux 6.1");
    EXPECT_EQ(stored->language, "English");
    // Registers a second time with the same device id, which must still give another user id.
    EXPECT_NE(Register().first, user);
}

TEST_F(RequestHandlerTest, AnAuthenticatedPlayerReloadsAndChecksTheConnection) {
    const auto [user, token] = Register();
    Session session;
    const Exchange auth = Authenticate(session, user, token);
    EXPECT_EQ(auth.answer, Json::parse(R"({"response":"user_auth","request_id":-1,"update_available":0})"));
    EXPECT_EQ(session.userId, user);
    // The time is 0 from registration until the first successful authentication, so a positive
    // value shows that this one was recorded.
    EXPECT_GT(_store.FindPlayer(user)->lastAuthAt, 0);

    // The country is the ES that TestServerSettings sets.
    EXPECT_EQ(Send(session, "user_reload", 4).answer,
              Json::parse(R"({"response":"user_reload","request_id":4,"country":"ES"})"));
    EXPECT_EQ(Send(session, "hello", 5).answer, Json::parse(R"({"response":"hello","request_id":5})"));
    EXPECT_EQ(Send(session, "club_help", 6).answer,
              Json::parse(R"({"response":"error","request_id":6,"error":"request_not_found"})"));
}

TEST_F(RequestHandlerTest, UpdateAdviceFollowsTheLatestAndMinimumVersions) {
    // Test settings: latest 1.2.0, minimum 1.0.0.
    const struct {
        // Versions compare part by part and absent parts count as zero: 1.3 is above 1.2.0, and
        // 1.0 equals the minimum 1.0.0, so it is accepted with an update on offer. 0.9.9 and an
        // empty version fall below the minimum. An updateAvailable of -1 marks the rows that must
        // be refused.
        const char* version;
        const char* response;
        int updateAvailable;
    } cases[] = {
        {"1.2.0", "user_auth", 0}, {"1.3", "user_auth", 0},           {"1.1.9", "user_auth", 1},
        {"1.0", "user_auth", 1},   {"0.9.9", "app_needs_update", -1}, {"", "app_needs_update", -1},
    };
    const auto [user, token] = Register();
    for (const auto& c : cases) {
        // A new session for each version, so the user id checked below can come only from this
        // attempt.
        Session session;
        const Exchange auth = Authenticate(session, user, token, c.version);
        if (c.updateAvailable >= 0) {
            EXPECT_EQ(auth.answer.value("response", ""), c.response) << c.version;
            // The default of -1 matches no accepted row, so an answer without the field fails the
            // check.
            EXPECT_EQ(auth.answer.value("update_available", -1), c.updateAvailable) << c.version;
            EXPECT_EQ(session.userId, user);
        } else {
            EXPECT_EQ(auth.answer.value("error", ""), c.response) << c.version;
            EXPECT_EQ(auth.outcome.close, CloseCode::PolicyViolation) << c.version;
            // The credentials are right in each row, yet a version that is too old must not leave
            // the session authenticated.
            EXPECT_TRUE(session.userId.empty()) << c.version;
        }
    }
}

TEST_F(RequestHandlerTest, ABadTokenIsRefusedAndChangesNoPlayer) {
    const auto [alice, aliceToken] = Register();
    const auto [bob, bobToken] = Register();
    // The version 9.0 differs from the 1.2.0 Alice registered with, so a refused attempt that
    // still wrote to her record would show up in the check after the loop. The token with an added
    // 0 catches a comparison that looks only at the beginning.
    const struct {
        Parameters parameters;
        const char* why;
    } cases[] = {
        {{{"user_id", alice}, {"access_token", bobToken}, {"app_version", "9.0"}}, "another player's token"},
        {{{"user_id", alice}, {"access_token", aliceToken + "0"}, {"app_version", "9.0"}}, "a longer token"},
        {{{"user_id", alice}, {"access_token", ""}, {"app_version", "9.0"}}, "an empty token"},
        {{{"user_id", alice}, {"app_version", "9.0"}}, "no token"},
        {{{"user_id", "nobody"}, {"access_token", aliceToken}, {"app_version", "9.0"}}, "an unknown user"},
        {{{"user_id", ""}, {"access_token", aliceToken}, {"app_version", "9.0"}}, "an empty user"},
    };
    for (const auto& c : cases) {
        // A connection authenticated as Bob speaks for nobody after a failed attempt.
        Session session;
        // The session has to start out as Bob's; otherwise the empty user id below would prove
        // nothing.
        ASSERT_EQ(Authenticate(session, bob, bobToken).answer.value("response", ""), "user_auth");
        const Exchange refused = Send(session, "user_auth", -1, c.parameters);
        EXPECT_EQ(refused.answer, Json::parse(R"({"response":"error","request_id":-1,"error":"authentication_failure"})"))
            << c.why;
        EXPECT_EQ(refused.outcome.close, CloseCode::PolicyViolation) << c.why;
        EXPECT_TRUE(session.userId.empty()) << c.why;
        // The same session could reload as Bob before the failed attempt, so this shows that his
        // identity is really gone and not just hidden.
        EXPECT_EQ(Send(session, "user_reload", 1).answer.value("error", ""), "authentication_failure") << c.why;
    }
    const auto stored = _store.FindPlayer(alice);
    EXPECT_EQ(stored->appVersion, "1.2.0");
    // Alice registered but did not authenticate successfully, so the time must still have its
    // initial value.
    EXPECT_EQ(stored->lastAuthAt, 0);
}

TEST_F(RequestHandlerTest, AReplayedEnvelopeIsSkippedButAReusedIdIsAnswered) {
    const auto [alice, aliceToken] = Register();
    const auto [bob, bobToken] = Register();
    // Two connections of Alice and one of Bob tell apart what is remembered per connection from
    // what is remembered per player.
    Session first, second, bobs;
    Authenticate(first, alice, aliceToken);
    Authenticate(second, alice, aliceToken);
    Authenticate(bobs, bob, bobToken);
    // One time for both envelopes, and each text is built once, so that sending it again is an
    // exact replay.
    const std::time_t now = std::time(nullptr);
    const std::string reload = SignedEnvelope("user_reload", 3, {}, _settings.secret, LocalRequestTime(now));
    const std::string other = SignedEnvelope("club_help", 3, {}, _settings.secret, LocalRequestTime(now));
    // Ids restart at 1 when the client's queue empties: a new envelope with an old id is a new request.
    const std::string otherLater = SignedEnvelope("club_help", 3, {}, _settings.secret, LocalRequestTime(now - 60));
    // The steps must run in this order, because each depends on what the earlier ones left behind.
    // A repeated read is skipped only on the connection that already answered it. A repeated
    // club_help is skipped on both of Alice's connections, even though its first answer was an
    // error, while Bob's identical envelope is handled as new. The last row reuses id 3 with
    // another time and counts as a new request.
    const struct {
        Session* session;
        const std::string* text;
        const char* response;
        const char* why;
    } steps[] = {
        {&first, &reload, "user_reload", "a read"},
        {&first, &reload, "skipped", "the same read again on its connection"},
        {&second, &reload, "user_reload", "a read answered on an earlier connection may have lost its answer"},
        {&first, &other, "error", "a request that is no read"},
        {&first, &other, "skipped", "that request again"},
        {&second, &other, "skipped", "that request again from another connection of hers"},
        {&bobs, &other, "error", "Bob's id 3 is his own"},
        {&first, &otherLater, "error", "a new request under an old id"},
    };
    for (const auto& step : steps) {
        const Exchange exchange = SendText(*step.session, *step.text);
        EXPECT_EQ(exchange.answer.value("response", ""), step.response) << step.why;
        // A skipped request is still answered under its id. The default of 0 makes a missing id
        // fail.
        EXPECT_EQ(exchange.answer.value("request_id", 0), 3) << step.why;
    }
}

TEST_F(RequestHandlerTest, AnEnvelopeOutsideTheWindowOrWronglySignedIsRefused) {
    // Set before this test's own handler is built, so the one-hour window holds from its first
    // request.
    _settings.requestWindowSeconds = 3600;
    RequestHandler handler(_settings, _store);
    const std::time_t now = std::time(nullptr);
    // Each row breaks one condition: 7200 seconds ahead exceeds the window of 3600, the second
    // time has the wrong format, and the third is signed with a different secret. The refusal
    // still names request 9, but the connection closes.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {SignedEnvelope("hello", 9, {}, _settings.secret, LocalRequestTime(now + 7200)), "two hours ahead"},
        {SignedEnvelope("hello", 9, {}, _settings.secret, "2026-12-23T10:00:00"), "not the time format"},
        {SignedEnvelope("hello", 9, {}, "another-secret-of-24-chr", LocalRequestTime(now)), "another secret"},
    };
    for (const auto& c : cases) {
        Session session;
        const Outcome outcome = handler.Handle(session, c.text);
        EXPECT_EQ(Json::parse(outcome.answer), Json::parse(R"({"response":"error","request_id":9,"error":"authentication_failure"})"))
            << c.why;
        EXPECT_EQ(outcome.close, CloseCode::PolicyViolation) << c.why;
    }
    Session session;
    // 3000 seconds old is inside the 3600, so the refusals above are not caused by the handler
    // refusing everything.
    EXPECT_EQ(Json::parse(handler.Handle(session, SignedEnvelope("hello", 9, {}, _settings.secret, LocalRequestTime(now - 3000))).answer)
                  .value("response", ""),
              "hello")
        << "within the window";
}

// A player back after days offline replays requests older than the window: each one is refused by
// name and the connection goes on serving the requests queued behind it.
TEST_F(RequestHandlerTest, AQueuedRequestPastTheWindowIsRefusedByNameAndTheConnectionGoesOn) {
    _settings.requestWindowSeconds = 3600;
    RequestHandler handler(_settings, _store);
    // The fixture's Send uses _handler, so this one goes through the local handler and lets each
    // request carry the time it was made.
    auto send = [&](Session& session, const std::string& name, int id, const Parameters& parameters, std::time_t made) {
        const Outcome outcome = handler.Handle(session, SignedEnvelope(name, id, parameters, _settings.secret, LocalRequestTime(made)));
        return Exchange{outcome, outcome.answer.empty() ? Json() : Json::parse(outcome.answer)};
    };
    const auto [user, token] = Register();
    const Parameters credentials{{"user_id", user}, {"access_token", token}, {"app_version", "1.2.0"}};
    const std::time_t now = std::time(nullptr);
    // 691200 seconds, far beyond the window of 3600.
    const std::time_t eightDaysAgo = now - 8 * 24 * 3600;
    Session session;
    ASSERT_EQ(send(session, "user_auth", -1, credentials, now).answer.value("response", ""), "user_auth");

    // An unknown request, a read and a request that needs no player: age is judged before the
    // name, since club_help gives request_expired and not request_not_found.
    for (const char* name : {"club_help", "user_reload", "hello"}) {
        const Exchange stale = send(session, name, 4, {}, eightDaysAgo);
        EXPECT_EQ(stale.answer, Json::parse(R"({"response":"error","request_id":4,"error":"request_expired"})")) << name;
        EXPECT_EQ(stale.outcome.close, CloseCode::None) << name;
    }
    // Unlike a failed authentication, an expired request leaves the player signed in, which the
    // next reload relies on.
    EXPECT_EQ(session.userId, user);
    const Exchange behind = send(session, "user_reload", 5, {}, now);
    EXPECT_EQ(behind.answer.value("response", ""), "user_reload");
    EXPECT_EQ(behind.outcome.close, CloseCode::None);
    bool logged = false;
    for (const std::string& line : _log) logged = logged || line.find("error request_expired") != std::string::npos;
    EXPECT_TRUE(logged);

    // The start-up's own requests (id -1) when old, and any request from the future, close as before.
    const struct {
        std::string name;
        int id;
        Parameters parameters;
        std::time_t made;
    } closing[] = {
        {"user_auth", -1, credentials, eightDaysAgo},
        {"user_auth", -1, credentials, now + 7200},
        {"user_reload", 6, {}, now + 7200},
    };
    for (const auto& c : closing) {
        Session other;
        const Exchange refused = send(other, c.name, c.id, c.parameters, c.made);
        // The offset from now tells the two user_auth rows apart in a failure message: -691200 or
        // 7200.
        EXPECT_EQ(refused.answer.value("error", ""), "authentication_failure") << c.name << " " << c.made - now;
        EXPECT_EQ(refused.outcome.close, CloseCode::PolicyViolation) << c.name << " " << c.made - now;
    }
}

TEST_F(RequestHandlerTest, WhatIsNoEnvelopeClosesWithoutAnAnswer) {
    Session session;
    // The last text is a JSON object that names a request but lacks the rest of the envelope. No
    // answer can be expected here, so the close code is the only reply.
    for (const char* text : {"not json", "{}", "[1,2]", "{\"request\":\"hello\"}"}) {
        const Exchange exchange = SendText(session, text);
        EXPECT_TRUE(exchange.outcome.answer.empty()) << text;
        EXPECT_EQ(exchange.outcome.close, CloseCode::InvalidPayload) << text;
    }
}

TEST_F(RequestHandlerTest, RequestsNeedingAPlayerAreRefusedBeforeAuthentication) {
    Session session;
    const Exchange reload = Send(session, "user_reload", 2);
    EXPECT_EQ(reload.answer.value("error", ""), "authentication_failure");
    // The connection stays open, unlike after a failed user_auth, so the client can still
    // authenticate on it.
    EXPECT_EQ(reload.outcome.close, CloseCode::None);
    EXPECT_EQ(Send(session, "hello", 3).answer.value("response", ""), "hello");
    // Absent parameters are reported like an unknown request, not as an authentication failure.
    EXPECT_EQ(Send(session, "user_register", -1, {{"platform", "Linux"}}).answer.value("error", ""), "request_not_found")
        << "a registration without its parameters";
}

TEST_F(RequestHandlerTest, EveryRequestLogsOneLineThatNeverCarriesTheToken) {
    const auto [user, token] = Register();
    Session session;
    session.peer = "127.0.0.1:5000";
    Authenticate(session, user, token);
    Authenticate(session, user, token + "x");
    // One line from Register and one from each Authenticate, in that order, which the indexes
    // below depend on.
    ASSERT_EQ(_log.size(), 3u);
    for (const std::string& line : _log) {
        // The refused token is this token plus an x, so a single search covers both attempts.
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        // The tag has to begin after exactly 25 characters in each line, so a change to the line's
        // prefix breaks this check.
        EXPECT_EQ(line.find("[Request]"), 25u) << line;
    }
    EXPECT_NE(_log[1].find("user_auth id=-1 -> user_auth"), std::string::npos) << _log[1];
    // 1008 is the WebSocket close code for a policy violation.
    EXPECT_NE(_log[2].find("error authentication_failure, close 1008"), std::string::npos) << _log[2];
}

// A store whose database is gone.
class BrokenStore final : public PlayerStore {
public:
    // Each operation that would reach the database throws StoreError; only Describe still works.
    void CreatePlayer(const PlayerRecord&) override { throw StoreError("disk I/O error"); }
    std::optional<PlayerRecord> FindPlayer(std::string_view) override { throw StoreError("disk I/O error"); }
    bool RecordAuthentication(std::string_view, std::string_view, std::int64_t) override {
        throw StoreError("disk I/O error");
    }
    ClaimResult ClaimRequest(std::string_view, std::int32_t, std::string_view, std::int64_t) override {
        throw StoreError("disk I/O error");
    }
    std::int64_t ForgetClaimsBefore(std::int64_t) override { throw StoreError("disk I/O error"); }
    std::string Describe() const override { return "broken"; }
};

TEST_F(RequestHandlerTest, AStoreFailureClosesWithoutAnAnswerSoTheClientKeepsItsRequest) {
    BrokenStore broken;
    RequestHandler handler(_settings, broken);
    Session session;
    // Set by hand because nobody can authenticate against this store. Without it club_help could
    // be refused for lack of a player before it reaches the store.
    session.userId = "someone";
    for (const char* request : {"club_help", "user_register", "user_auth"}) {
        // Carries the parameters of all three requests together, so none is turned down for a
        // missing one before the store is called.
        const Outcome outcome = handler.Handle(
            session, SignedEnvelope(request, 1,
                                    {{"platform", "p"}, {"device_id", "d"}, {"language", "l"}, {"app_version", "1.2"},
                                     {"user_id", "u"}, {"access_token", "t"}},
                                    _settings.secret));
        EXPECT_TRUE(outcome.answer.empty()) << request;
        EXPECT_EQ(outcome.close, CloseCode::InternalError) << request;
    }
}

}  // namespace
