// The same store tests against both stores: SQLite in a temporary file and PostgreSQL in a
// throwaway cluster (skipped, saying why, where PostgreSQL is not installed).
#include "Server/PlayerStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "PostgresCluster.h"
#include "RunningServer.h"
#include "Server/RequestHandler.h"
#include "Server/ServerLog.h"
#include "TestCredentials.h"
#include "TestEnvelope.h"

namespace {

using namespace DecantServer;

// Fills the fields with fixed values the tests can expect, such as "device-a" for the id "a".
// lastAuthAt is left alone and must read back as 0 until an authentication is recorded.
PlayerRecord Player(const std::string& p_id, const std::string& p_platform = "Linux 6.1") {
    PlayerRecord player;
    player.userId = p_id;
    player.tokenHash = std::string(64, 'a');
    player.platform = p_platform;
    player.deviceId = "device-" + p_id;
    player.language = "English";
    player.appVersion = "1.0.0";
    player.createdAt = 1000;
    return player;
}

// The parameter picks the kind of store, and each test starts on a database of its own: a new one
// in the cluster, or a file in this test's temporary folder.
class PlayerStoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            std::string whyNot;
            const ServerTests::PostgresCluster* cluster = ServerTests::PostgresCluster::Get(whyNot);
            // Leaves SetUp with _store still null; GoogleTest then does not run the test body,
            // which would use it.
            if (!cluster) GTEST_SKIP() << "PostgreSQL store not tested: " << whyNot;
            _location = "postgresql:" + cluster->NewDatabase();
        } else {
            _location = "sqlite:" + (_folder.Path() / "players.sqlite3").string();
        }
        _store = OpenPlayerStore(_location);
    }

    // Another handle on the same database, as a second server process has.
    std::unique_ptr<PlayerStore> OpenAgain() const { return OpenPlayerStore(_location); }

    // Declared before _store, so the store is destroyed first, while the folder with its file
    // still exists.
    ServerTests::TemporaryFolder _folder;
    std::string _location;
    std::unique_ptr<PlayerStore> _store;
};

TEST_P(PlayerStoreTest, KeepsPlayersAndRefusesATakenId) {
    // Text that would change the SQL if it were pasted into it.
    _store->CreatePlayer(Player("a", "x'); DROP TABLE players; --"));
    _store->CreatePlayer(Player("b"));
    // A taken id must throw and not overwrite; the platform read back below is still the one from
    // the first call.
    EXPECT_THROW(_store->CreatePlayer(Player("a", "second")), StoreError);

    // Read through a second handle, so the values come from the database and not from something
    // the first handle keeps in memory.
    const auto found = OpenAgain()->FindPlayer("a");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->platform, "x'); DROP TABLE players; --");
    EXPECT_EQ(found->tokenHash, std::string(64, 'a'));
    EXPECT_EQ(found->deviceId, "device-a");
    EXPECT_EQ(found->createdAt, 1000);
    EXPECT_EQ(found->lastAuthAt, 0);
    EXPECT_TRUE(_store->FindPlayer("b"));
    EXPECT_FALSE(_store->FindPlayer("c"));
    // Pasted into the query, this id would make the condition true for all rows and find a player.
    EXPECT_FALSE(_store->FindPlayer("' OR '1'='1"));
}

TEST_P(PlayerStoreTest, AnAuthenticationChangesOnlyThePlayerItNames) {
    _store->CreatePlayer(Player("a"));
    _store->CreatePlayer(Player("b"));
    // The result says whether a player was changed: an unknown id gives false, not an exception.
    EXPECT_TRUE(_store->RecordAuthentication("a", "1.1.0", 2000));
    EXPECT_FALSE(_store->RecordAuthentication("nobody", "1.1.0", 2000));
    EXPECT_FALSE(_store->RecordAuthentication("' OR '1'='1", "9", 2000));
    EXPECT_EQ(_store->FindPlayer("a")->appVersion, "1.1.0");
    EXPECT_EQ(_store->FindPlayer("a")->lastAuthAt, 2000);
    // Player b guards against an update whose condition is too wide.
    EXPECT_EQ(_store->FindPlayer("b")->appVersion, "1.0.0");
    EXPECT_EQ(_store->FindPlayer("b")->lastAuthAt, 0);
}

TEST_P(PlayerStoreTest, AClaimRecognisesTheSameRequestNotAReusedId) {
    _store->CreatePlayer(Player("a"));
    _store->CreatePlayer(Player("b"));
    // The steps run in order on one store and build on the claims before them. A request is known
    // by player, id and signature together, so a change in one of the three makes it a new one:
    // ("a", 1, "s2") is claimed although ("a", 1, "s1") was answered.
    const struct {
        const char* user;
        int id;
        const char* signature;
        ClaimResult expected;
        const char* why;
    } steps[] = {
        {"a", 1, "s1", ClaimResult::Claimed, "first time"},
        {"a", 1, "s1", ClaimResult::AlreadyAnswered, "the same envelope again"},
        {"b", 1, "s1", ClaimResult::Claimed, "another player's id 1 is another request"},
        {"a", 2, "s1", ClaimResult::Claimed, "another id"},
        {"a", 1, "s2", ClaimResult::Claimed, "id 1 reused by a new request (the client restarts its ids)"},
        {"a", 1, "s2", ClaimResult::AlreadyAnswered, "that new request again"},
        {"a", -1, "s9", ClaimResult::Claimed, "negative ids are ids too"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(_store->ClaimRequest(step.user, step.id, step.signature, 100), step.expected) << step.why;
    }
}

TEST_P(PlayerStoreTest, OldClaimsAreForgotten) {
    _store->CreatePlayer(Player("a"));
    EXPECT_EQ(_store->ClaimRequest("a", 1, "old", 100), ClaimResult::Claimed);
    EXPECT_EQ(_store->ClaimRequest("a", 2, "new", 200), ClaimResult::Claimed);
    // The cut-off lies between the two claim times, so the claim from 100 goes, the one from 200
    // stays, and the count returned is 1.
    EXPECT_EQ(_store->ForgetClaimsBefore(150), 1);
    // Once forgotten, the very same request is claimed afresh, so a claim has to be kept for as
    // long as its repeats should be recognised.
    EXPECT_EQ(_store->ClaimRequest("a", 1, "old", 300), ClaimResult::Claimed);
    EXPECT_EQ(_store->ClaimRequest("a", 2, "new", 300), ClaimResult::AlreadyAnswered);
}

TEST_P(PlayerStoreTest, OneRequestClaimedAtOnceFromTwoProcessesIsClaimedOnce) {
    _store->CreatePlayer(Player("a"));
    const std::unique_ptr<PlayerStore> second = OpenAgain();
    // A new id per round gives the six threads an unclaimed request to race for each time.
    for (int id = 0; id < 20; ++id) {
        std::atomic<int> claimed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            // Odd threads use the second handle and even ones the first, so the race runs both
            // between handles and between three threads sharing one.
            PlayerStore& store = t % 2 ? *second : *_store;
            threads.emplace_back([&store, &claimed, id] {
                // An exception that left this lambda would end the whole test program, so losing
                // the race has to come back as a result and not as a StoreError.
                if (store.ClaimRequest("a", id, "same", 100) == ClaimResult::Claimed) ++claimed;
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(claimed.load(), 1) << "request " << id;
    }
}

TEST_P(PlayerStoreTest, TwoServersOnOneStoreServeOnePlayerAndKnowEachOthersAnswers) {
    const std::unique_ptr<PlayerStore> second = OpenAgain();
    const ServerSettings settings = ServerTests::TestServerSettings();
    // Keeps the server log off stderr while the test runs. The destructor turns it on again even
    // when a failed ASSERT leaves the test early.
    struct QuietLog {
        QuietLog() { ServerLog::SetStderrEnabled(false); }
        ~QuietLog() { ServerLog::SetStderrEnabled(true); }
    } quiet;
    RequestHandler first(settings, *_store);
    RequestHandler other(settings, *second);
    const auto ask = [&](RequestHandler& p_handler, Session& p_session, const std::string& p_text) {
        return nlohmann::json::parse(p_handler.Handle(p_session, p_text).answer);
    };
    Session registering;
    // Only the first handler sees the registration, so the second can accept the id and token
    // below only by finding the player in the shared store.
    const auto registered = ask(first, registering,
                                ServerTests::SignedEnvelope("user_register", -1,
                                                            {{"platform", "p"}, {"device_id", "d"}, {"language", "English"},
                                                             {"app_version", "1.2"}},
                                                            settings.secret));
    const ServerTests::Parameters auth = {{"user_id", registered["user_id"]},
                                          {"access_token", registered["access_token"]},
                                          {"app_version", "1.2"}};
    // A session belongs to one connection, so the player authenticates once with each handler
    // before sending the request.
    Session onFirst, onOther;
    ASSERT_EQ(ask(first, onFirst, ServerTests::SignedEnvelope("user_auth", -1, auth, settings.secret))["response"], "user_auth");
    ASSERT_EQ(ask(other, onOther, ServerTests::SignedEnvelope("user_auth", -1, auth, settings.secret))["response"], "user_auth");
    // The same signed text goes to both handlers. The first does not know the request and answers
    // with an error, yet its claim stands, so the second answers "skipped": an error counts as an
    // answer too.
    const std::string request = ServerTests::SignedEnvelope("club_help", 1, {}, settings.secret);
    EXPECT_EQ(ask(first, onFirst, request)["error"], "request_not_found");
    EXPECT_EQ(ask(other, onOther, request)["response"], "skipped");
}

TEST(PlayerStore, ALocationNamesAKnownStore) {
    EXPECT_THROW(OpenPlayerStore("mysql://localhost/x"), StoreError);
    // A known kind of store that cannot be opened throws the same StoreError as an unknown one;
    // the missing folder is not created.
    EXPECT_THROW(OpenPlayerStore("sqlite:/nonexistent-folder/x/y.sqlite3"), StoreError);
}

// The lambda makes the parameter the end of the test's name, as in OldClaimsAreForgotten/sqlite,
// so new values must be unique and use only letters, digits and underscores. SetUp takes any value
// other than "postgresql" as SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, PlayerStoreTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& p_info) { return p_info.param; });

}  // namespace
