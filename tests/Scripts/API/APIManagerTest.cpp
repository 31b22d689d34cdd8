/*
 * Exercises start-up, the persistent request queue, error answers and module dispatch against a
 * scripted peer. A typical test writes credentials or a queue file, loads them with LoadLocalState
 * or LoadQueue, runs StartUp and then compares the requests the peer received with the queue in
 * memory and in its file. `backend.Set` replaces the peer's answer to one request name until it is
 * set again or removed, while Receive passes a text straight to the message handler. Files have to
 * be written before the load that should see them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "Platform/Core/Text.h"
#include "Scripts/API/BackendFixture.h"
#include "Support/LogCapture.h"

using namespace Platform;
using namespace TestSupport;

namespace {
// The subscriptions capture `this` and write to the counters and the error list. They are declared
// after those members, so they start after them and are destroyed before them.
struct APIManagerFixture : BackendFixture {
    int connected = 0;
    int disconnected = 0;
    std::vector<E_APIError> softErrors;
    EventSubscription onConnected = APIManager::OnGameGotConnected.Add([this] { ++connected; });
    EventSubscription onDisconnected = APIManager::OnGameGotDisconnected.Add([this] { ++disconnected; });
    EventSubscription onSoftError = APIManager::OnSoftErrorReceivedEvent.Add([this](E_APIError e) { softErrors.push_back(e); });

    // Makes the next start that of a returning player. Its id, user-7, differs from the user-1
    // that a registration yields, so a test can tell which identity is in use.
    void StoreCredentials() { data->SavePlayerCredentials("user-7", "tok-STORED-456"); }

    // Changes only the file; the records take part once a later load has read them. Each record is
    // copied, so the caller's own stay untouched.
    void WriteQueue(const std::vector<RequestQueueRecord>& records) {
        RequestQueueList list;
        for (const auto& r : records) list.push_back(std::make_shared<RequestQueueRecord>(r));
        SaveLoadManager::SaveFile(QueueRequestsContainer(list).ToJsonString(), APIManager::QUEUE_FILE_NAME,
                                  APIManager::QUEUE_DIRECTORY);
    }
    // The set-aside copies of the credentials file (path, text), whatever the copies are named.
    static std::vector<std::pair<std::filesystem::path, std::string>> KeptCredentials() {
        const std::filesystem::path file = SaveLoadManager::GetPath(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY);
        std::vector<std::pair<std::filesystem::path, std::string>> kept;
        // Iterating over a directory that doesn't exist would throw, and before the first save
        // there may be none.
        if (!std::filesystem::is_directory(file.parent_path())) return kept;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            // Searching from position 0 only makes rfind a prefix test: a name counts when it is
            // the credentials file's name plus something more.
            if (name != file.filename().string() && name.rfind(file.filename().string(), 0) == 0) {
                kept.emplace_back(entry.path(), SaveLoadManager::LoadFile(name, DataManager::DATA_DIRECTORY));
            }
        }
        return kept;
    }
    // Delivers one backend message as if it had arrived.
    static void Receive(const std::string& text) { APIManager::MessageReceivedHandler(text); }
};

bool SameStatus(const ConnectionStatus& a, const ConnectionStatus& b) {
    return a.IsOpen == b.IsOpen && a.IsAuthed == b.IsAuthed && a.UpdateType == b.UpdateType && a.APIError == b.APIError;
}
}  // namespace

TEST_F(APIManagerFixture, AFirstStartRegistersSavesTheCredentialsThenAuthenticatesAndReloads) {
    LoadLocalState();
    // Capturing starts before the start-up, so the token check further down covers the log lines
    // of registration and authentication too.
    LogCapture log;
    const ConnectionStatus status = StartUp();
    EXPECT_TRUE(SameStatus(status, {true, true, E_UpdateType::None, E_APIError::none}));
    ASSERT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_register", "user_auth", "user_reload"}));
    EXPECT_TRUE(APIManager::NewUserRegistered());
    EXPECT_EQ(data->UserId(), "user-1");
    EXPECT_EQ(connected, 1);

    const auto received = peer.Received();
    const Json registerRequest = *ParseJson(received[0]);
    // Registration and authentication carry the id -1 and stay out of the queue; the reload is the
    // first request to take a counted id, 1.
    EXPECT_EQ(registerRequest["request_id"], "-1");
    std::vector<std::string> keys;
    for (auto it = registerRequest.begin(); it != registerRequest.end(); ++it) keys.push_back(it.key());
    // The lists are compared in order, so this also fixes the sequence of the fields in the
    // message, with the signature last.
    EXPECT_EQ(keys, (std::vector<std::string>{"request", "platform", "device_id", "language", "app_version", "request_id",
                                              "request_time", "request_signature"}));
    const Json auth = *ParseJson(received[1]);
    EXPECT_EQ(auth["user_id"], "user-1");
    EXPECT_EQ(auth["access_token"], "tok-SECRET-123");
    EXPECT_EQ(auth["request_id"], "-1");

    // The credentials file is the owner's only; no line shows the token.
    struct stat info {};
    ASSERT_EQ(::stat(SaveLoadManager::GetPath(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY).c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the beginning of the token is searched for, so a line with a shortened token fails as
    // well.
    for (const LogEntry& entry : log.Entries()) EXPECT_EQ(entry.text.find("tok-SECRET"), std::string::npos) << entry.text;
    // The reload was queued and its answer marked it processed.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"1 user_reload done"}));
}

// With stored credentials the registration is skipped, and the stored token goes out in the very
// first message.
TEST_F(APIManagerFixture, ALaterStartAuthenticatesFirst) {
    StoreCredentials();
    LoadLocalState();
    StartUp();
    const auto names = RequestNames(peer.Received());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "user_auth");
    EXPECT_EQ(std::count(names.begin(), names.end(), "user_register"), 0);
    EXPECT_FALSE(APIManager::NewUserRegistered());
    EXPECT_EQ((*ParseJson(peer.Received()[0]))["access_token"], "tok-STORED-456");
}

TEST_F(APIManagerFixture, TheAuthAnswerAndTheUpdateErrorSetTheUpdateType) {
    StoreCredentials();
    LoadLocalState();
    struct Case {
        std::string answer;
        E_UpdateType expected;
    };
    // Only the number 1 announces an optional update. Zero, the string "1" and a missing field all
    // leave the type at None, and an extra field such as "cmp" has no influence.
    const std::vector<Case> cases = {
        {R"({"response":"user_auth","update_available":1})", E_UpdateType::NotForced},
        {R"({"response":"user_auth","update_available":0,"cmp":2})", E_UpdateType::None},
        {R"({"response":"user_auth","update_available":"1"})", E_UpdateType::None},
        {R"({"response":"user_auth"})", E_UpdateType::None},
    };
    for (const Case& c : cases) {
        backend.Set("user_auth", [&c](const Json&) { return std::vector{PeerReply::Text(c.answer)}; });
        // The start-ups follow one another in the same process, so the second case also shows that
        // an earlier NotForced falls back to None.
        EXPECT_EQ(StartUp().UpdateType, c.expected) << c.answer;
    }
    // An app_needs_update error forces the update and leaves the authentication as it was.
    backend.Set("user_auth", [](const Json&) {
        // The error comes before the normal answer, whose update_available of 0 must not take the
        // forced update back.
        return std::vector{PeerReply::Text(R"({"response":"error","request_id":"-1","error":"app_needs_update"})"),
                           PeerReply::Text(R"({"response":"user_auth","update_available":0})")};
    });
    // The reload gets the same error and then its real answer, so the start-up can finish while
    // the error is still the stored one.
    backend.Set("user_reload", [](const Json& request) {
        return std::vector{PeerReply::Text(R"({"response":"error","request_id":")" + request.value("request_id", "") +
                                           R"(","error":"app_needs_update"})"),
                           PeerReply::Text(R"({"response":"user_reload","request_id":")" + request.value("request_id", "") +
                                           R"(","country":"NL"})")};
    });
    const ConnectionStatus status = StartUp();
    EXPECT_EQ(status.UpdateType, E_UpdateType::Forced);
    EXPECT_TRUE(status.IsAuthed);
    EXPECT_EQ(status.APIError, E_APIError::app_needs_update);
}

TEST_F(APIManagerFixture, TwoStartUpsInOneFrameOpenOneConnectionAndShareTheOutcome) {
    StoreCredentials();
    LoadLocalState();
    std::vector<ConnectionStatus> statuses;
    LogCapture log;
    const RoutineId first = Routines::Start(APIManager::InitializeAsync([&](ConnectionStatus s) { statuses.push_back(s); }, 3.0f));
    // Started before any frame is pumped, so it finds the first start-up still under way. It logs
    // that, opens no connection of its own and reports the first one's outcome to its own
    // callback.
    const RoutineId second = Routines::Start(APIManager::InitializeAsync([&](ConnectionStatus s) { statuses.push_back(s); }, 3.0f));
    ASSERT_TRUE(PumpUntil([&] { return !Routines::IsRunning(first) && !Routines::IsRunning(second); }));
    EXPECT_EQ(peer.ConnectionsAccepted(), 1u);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(SameStatus(statuses[0], statuses[1]));
    EXPECT_TRUE(statuses[0].IsAuthed);
    EXPECT_TRUE(log.Contains("InitializeAsync Aborted, already running"));
}

TEST_F(APIManagerFixture, AnUnreachableBackendEndsTheStartUpAfterTheToleranceNotConnected) {
    StoreCredentials();
    LoadLocalState();
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    networkWait = std::chrono::milliseconds(0);
    const double startedAt = Time::timeAsDouble();
    const ConnectionStatus status = StartUp(3.0f);
    // Measured on the game's clock, not in real time: the start-up gives up when its tolerance of
    // 3 s has passed.
    EXPECT_NEAR(Time::timeAsDouble() - startedAt, 3.0, 0.1);
    EXPECT_TRUE(SameStatus(status, {false, false, E_UpdateType::None, E_APIError::none}));
    EXPECT_EQ(disconnected, 1);  // the timer's close
    EXPECT_EQ(connected, 0);
}

TEST_F(APIManagerFixture, TheQueueLoadsPendingRecordsInIdOrderAndTheNextIdFollowsTheHighest) {
    RequestQueueRecord done("user_reload", 1, "{}");
    done.is_processed = true;
    // The file order is 1, 3, 2. Loading drops record 1 because it is processed, sorts the others
    // to 2, 3 and sets the next id to 3 + 1 = 4.
    WriteQueue({done, RequestQueueRecord("club_help", 3, "{\"c\":3}"), RequestQueueRecord("user_reload", 2, "{\"c\":2}")});
    LogCapture log;
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"2 user_reload", "3 club_help"}));
    EXPECT_EQ(RequestId::Peek(), 4);
    EXPECT_TRUE(log.Contains("[APIManager] Successfuly loaded requests 2"));

    // Missing file: empty, ids from 1. Unreadable file: empty, the counter stays, the file kept aside.
    SaveLoadManager::DeleteFile(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    EXPECT_TRUE(APIManager::QueuedRequests().empty());
    EXPECT_EQ(RequestId::Peek(), 1);
    // Any value other than 1 will do here: it tells a counter that was left alone from one that
    // was started again.
    RequestId::Reset(9);
    // This is well-formed JSON of the wrong shape, since "requests" is a number. The load still
    // reports success, with an empty queue.
    SaveLoadManager::SaveFile("{\"requests\":7}", APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    EXPECT_TRUE(APIManager::QueuedRequests().empty());
    EXPECT_EQ(RequestId::Peek(), 9);
    EXPECT_TRUE(SaveLoadManager::FileExists(std::string(APIManager::QUEUE_FILE_NAME) + ".corrupt", APIManager::QUEUE_DIRECTORY));
}

// Found by fuzzing the queue file: a queued id at the top of the 32-bit range overflowed the counter
// (undefined behaviour, in practice a negative next id). The ids start again at 1 instead.
TEST_F(APIManagerFixture, AQueuedIdAtTheTopOfTheRangeStartsTheIdsAgainAtOne) {
    WriteQueue({RequestQueueRecord("club_help", 2147483647, "{}")});
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    // The record itself is kept; only the counter starts over.
    ASSERT_EQ(APIManager::QueuedRequests().size(), 1u);
    EXPECT_EQ(RequestId::Peek(), 1);
    RequestId::Reset(2147483647);
    // Id hands out the current value and then advances, whereas Peek only looks. The largest int
    // is therefore still given out once, and the step after it goes to 1 instead of overflowing.
    EXPECT_EQ(RequestId::Id(), 2147483647);
    EXPECT_EQ(RequestId::Id(), 1);
}

TEST_F(APIManagerFixture, ReplaySendsStoredTextsAsTheyAreAndAddsAReloadOnlyWhenTheLastIsNotOne) {
    StoreCredentials();
    const WssRequest old("club_help", 4, {{"club", "7"}});
    struct Case {
        std::vector<RequestQueueRecord> queue;
        std::vector<std::string> expectedSent;  // after user_auth
    };
    // An empty queue gets a fresh reload, a queue that ends in another request gets one appended,
    // and a queue that already ends in a reload is sent without an extra one.
    const std::vector<Case> cases = {
        {{}, {"user_reload"}},
        {{old.QueueRecord()}, {"club_help", "user_reload"}},
        {{old.QueueRecord(), WssRequest("user_reload", 5).QueueRecord()}, {"club_help", "user_reload"}},
    };
    for (const Case& c : cases) {
        WriteQueue(c.queue);
        LoadLocalState();
        // The peer's list still holds the messages of the previous case, which would shift the
        // indices below.
        peer.ClearReceived();
        StartUp();
        auto received = peer.Received();
        ASSERT_FALSE(received.empty());
        received.erase(received.begin());  // user_auth
        ASSERT_EQ(RequestNames(received), c.expectedSent) << c.queue.size();
        if (!c.queue.empty()) {
            EXPECT_EQ(received[0], old.RequestMessage);  // byte for byte, with its old time and signature
        }
        if (c.queue.size() == 2) {
            EXPECT_EQ(received[1], c.queue[1].request_message);
        }
        // The empty queue starts the ids at 1. In the other cases the last id is 5: either the new
        // reload follows request 4, or the stored reload already had it.
        const int lastId = c.queue.empty() ? 1 : 5;
        EXPECT_EQ((*ParseJson(received.back()))["request_id"], std::to_string(lastId));
    }
}

TEST_F(APIManagerFixture, SkippedAndUnknownAnswersMarkTheirRecordsAndReachNoOne) {
    WriteQueue({RequestQueueRecord("club_help", 2, "{}"), RequestQueueRecord("gift", 3, "{}"), RequestQueueRecord("x", 4, "{}")});
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    // Comparing the whole file text shows below that an unknown id doesn't even cause a rewrite.
    const std::string before = QueueFileText();

    Receive(R"({"response":"skipped","request_id":"9"})");  // not queued: nothing changes, nothing is saved
    EXPECT_EQ(QueueFileText(), before);
    Receive(R"({"response":"skipped","request_id":"2"})");
    // The id is a number here and a string in the answers around it; both forms must find their
    // record.
    Receive(R"({"response":"gift_answer","request_id":3})");  // no module has a receiver
    Receive(R"({"request_id":"4"})");                         // no "response" at all
    Receive("this is not json");
    // An answer settles its record even if nobody handles it, otherwise the request would be sent
    // again at every start-up. Processed records stay visible in memory, while the text that isn't
    // JSON changes nothing.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"2 club_help done", "3 gift done", "4 x done"}));
    // The file keeps only what is still to be answered.
    const auto stored = QueueRequestsContainer::FromJsonString(QueueFileText());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->requests.empty());
}

TEST_F(APIManagerFixture, AReplayedReloadAnsweredSkippedIsFollowedByAFreshOneSoTheStartUpEnds) {
    // The reload of an earlier session was answered, but the answer was lost with the connection.
    StoreCredentials();
    const WssRequest lost("user_reload", 6);
    WriteQueue({lost.QueueRecord()});
    LoadLocalState();
    backend.Set("user_reload", [&](const Json& request) {
        const std::string id = request.value("request_id", "");
        if (id == "6") return std::vector{PeerReply::Text(R"({"response":"skipped","request_id":6})")};
        // The id arrives as a string and goes into the answer without quotes, so the manager also
        // has to accept a numeric id for the fresh reload.
        return std::vector{PeerReply::Text(R"({"response":"user_reload","request_id":)" + id + R"(,"country":"NL"})")};
    });
    const ConnectionStatus status = StartUp();
    EXPECT_TRUE(status.IsAuthed);
    EXPECT_EQ(connected, 1);
    // The first user_reload is the stored one with id 6, sent with its old text; the second is new
    // and takes id 7.
    ASSERT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_auth", "user_reload", "user_reload"}));
    EXPECT_EQ(peer.Received()[1], lost.RequestMessage);
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"6 user_reload done", "7 user_reload done"}));
}

TEST_F(APIManagerFixture, ErrorAnswersActByNameAndAskForAReloadUnlessOneIsPending) {
    StoreCredentials();
    LoadLocalState();
    StartUp();
    WriteQueue({});
    // These two are queued but not sent. They are there so that the errors below can look up a
    // request name by its id.
    APIManager::EnqueueRequest(RequestQueueRecord("club_help", 20, "{}"));
    APIManager::EnqueueRequest(RequestQueueRecord("gift", 21, "{}"));
    backend.Set("user_reload", [](const Json&) { return std::vector<PeerReply>{}; });  // stays pending
    peer.ClearReceived();

    // request_not_found for "club_help": the soft error only.
    Receive(R"({"response":"error","request_id":"20","error":"request_not_found"})");
    EXPECT_EQ(softErrors, (std::vector<E_APIError>{E_APIError::request_not_found}));
    EXPECT_EQ(APIManager::APIError(), E_APIError::request_not_found);
    // Gives a reload time to go out, so the empty list means that none was asked for.
    PumpSeconds(0.2);
    EXPECT_TRUE(peer.Received().empty());

    // For any other request a reload goes out, once while it is pending.
    Receive(R"({"response":"error","request_id":"21","error":"request_not_found"})");
    Receive(R"({"response":"error","request_id":"-1","error":"request_not_found"})");  // not queued: empty name
    ASSERT_TRUE(PumpUntil([&] { return !peer.Received().empty(); }));
    // The second error also asks for a reload. Pumping on after the first has arrived would let a
    // duplicate show up.
    PumpSeconds(0.2);
    EXPECT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_reload"}));
    // One soft error for each request_not_found, including the one whose id isn't in the queue.
    EXPECT_EQ(softErrors.size(), 3u);

    // An unknown error text leaves the stored error as it was and asks for a reload: one is
    // already pending, so nothing more goes out.
    Receive(R"({"response":"error","request_id":"-1","error":"Request_Not_Found"})");
    // Error names are matched with their exact case, so this spelling counts as unknown.
    EXPECT_EQ(APIManager::APIError(), E_APIError::request_not_found);
    PumpSeconds(0.2);
    EXPECT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_reload"}));
}

TEST_F(APIManagerFixture, ALostConnectionDuringReplayKeepsTheRecordsAndNeverReportsConnected) {
    StoreCredentials();
    WriteQueue({WssRequest("gift", 3).QueueRecord()});
    LoadLocalState();
    backend.Set("gift", [](const Json&) { return std::vector<PeerReply>{}; });
    // The connection goes away while the gift and the reload are both unanswered. Start-up counts
    // as connected only after the reload's answer, so the connected event must not fire.
    backend.Set("user_reload", [](const Json&) { return std::vector{PeerReply::DropConnection()}; });
    const ConnectionStatus status = StartUp();
    EXPECT_FALSE(status.IsOpen);
    EXPECT_EQ(connected, 0);
    EXPECT_GE(disconnected, 1);
    // Being sent is not enough to settle a record: both stay unprocessed, the new reload with id 4
    // included, and the file holds both for the next session.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"3 gift", "4 user_reload"}));
    const auto stored = QueueRequestsContainer::FromJsonString(QueueFileText());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->requests.size(), 2u);
    EXPECT_FALSE(stored->requests[0]->is_processed);
}

TEST_F(APIManagerFixture, ARequestQueuedWhileOfflineWaitsInTheFileAndGoesOutAtTheNextStartUp) {
    StoreCredentials();
    LoadLocalState();
    peer.SetAcceptMode(PeerAcceptMode::StallTls);
    networkWait = std::chrono::milliseconds(0);
    APIManager::QueueRequestAndSend("gift", RequestParameters{{"item", "7"}});
    // Time passes without a connection; the request must neither get lost nor be marked as done.
    PumpSeconds(4.0);
    EXPECT_TRUE(peer.Received().empty());
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"1 gift"}));
    EXPECT_NE(QueueFileText().find("\"request\":\"gift\""), std::string::npos);

    // The backend answers now: the next start-up replays it before its reload.
    peer.SetAcceptMode(PeerAcceptMode::Answer);
    networkWait = std::chrono::milliseconds(5);
    backend.Set("gift", [](const Json&) { return std::vector{PeerReply::Text(R"({"response":"gift","request_id":"1"})")}; });
    // Reads the queue back from the file, as a new session would, so the replay below depends on
    // what was saved while offline.
    ASSERT_TRUE(Run(APIManager::LoadQueue()));
    StartUp();
    EXPECT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_auth", "gift", "user_reload"}));
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"1 gift done", "2 user_reload done"}));
}

TEST_F(APIManagerFixture, AConnectivityCheckWithoutAnAnswerRunsTheNotConnectedCallbackOnce) {
    StoreCredentials();
    LoadLocalState();
    StartUp();
    backend.Set("hello", [](const Json&) { return std::vector<PeerReply>{}; });
    int answered = 0;
    int missed = 0;
    APIManager::InternetChecker([&](const Json&) { ++answered; }, [&] { ++missed; }, false, false, 2.0f);
    networkWait = std::chrono::milliseconds(0);
    // One second longer than the check's limit of 2 s, so a second call of the callback would be
    // noticed too.
    PumpSeconds(3.0);
    EXPECT_EQ(missed, 1);
    EXPECT_EQ(answered, 0);
    // A missed check also leaves the manager disconnected, which is why the next check needs a new
    // start-up.
    EXPECT_FALSE(APIManager::IsConnected());

    // With an answer, the connected callback gets it (a new start-up runs first).
    networkWait = std::chrono::milliseconds(5);
    // Brings back the peer's standard answer to "hello".
    backend.Remove("hello");
    // The comparison adds 1 only for an answer named "hello", so any other message would leave the
    // wait below to run out.
    APIManager::InternetChecker([&](const Json& answer) { answered += answer.value("response", "") == "hello"; }, [&] { ++missed; },
                                false, false, 2.0f);
    ASSERT_TRUE(PumpUntil([&] { return answered == 1; }));
    EXPECT_EQ(missed, 1);
}

namespace {
struct RecordingModule : APIModule {
    std::vector<std::string> calls;
    // Puts a lasting receiver straight into the module's table, unlike the one-shot ones that come
    // with a request. The name is captured by copy because the function outlives the parameter.
    void Listen(const std::string& name) {
        _responseReceivers[name] = [this, name](const Json&) { calls.push_back("lasting " + name); };
    }
};
}  // namespace

TEST_F(APIManagerFixture, ModulesGetTheirAnswersOnceAndLoseOneShotReceiversWithTheConnection) {
    auto* module = managers->AddComponent<RecordingModule>();
    std::vector<std::string> sent;
    // The second function stands in for the real sending and only notes the name, so no request of
    // this module reaches the peer.
    module->Initialize([](const std::string&, const auto&, const auto&) {},
                       [&](const std::string& name, const auto&, const auto&, float, std::function<void()>, bool) { sent.push_back(name); });
    // Without the registration the answers passed to Receive would not get to this module.
    APIManager::RegisterModule(*module);
    module->Listen("both");
    LogCapture log;
    module->InternetRequiredRequest("both", [&](const Json&) { module->calls.push_back("once both"); });
    // A second one-shot receiver for the same name takes the place of the first, yet both requests
    // are sent.
    module->InternetRequiredRequest("both", [&](const Json&) { module->calls.push_back("replaced"); });
    EXPECT_TRUE(log.Contains("[APIModule Managers][both][False]"));
    EXPECT_EQ(sent, (std::vector<std::string>{"both", "both"}));

    Receive(R"({"response":"both","request_id":"-1"})");
    Receive(R"({"response":"both","request_id":"-1"})");
    // The first answer runs the lasting receiver and then the one-shot one, which is used up by
    // that; the second finds only the lasting one.
    EXPECT_EQ(module->calls, (std::vector<std::string>{"lasting both", "replaced", "lasting both"}));

    module->InternetRequiredRequest("later", [&](const Json&) { module->calls.push_back("later"); });
    EXPECT_TRUE(module->HasReceiver("later"));
    // One-shot receivers wait for an answer on this connection, so they go with it; the lasting
    // one for "both" remains.
    APIManager::ClosedConnectionActions();
    EXPECT_FALSE(module->HasReceiver("later"));
    EXPECT_TRUE(module->HasReceiver("both"));
    module->SetResponse(Json::parse(R"({"request_id":"1"})"));  // no "response": nobody is called
    EXPECT_EQ(module->calls.size(), 3u);
}

// A backend that answers, but never what the step waits for, and keeps the connection open: every
// step of the start-up ends at its bound, closes the connection, and the game goes on offline with
// its unanswered requests still queued.
TEST_F(APIManagerFixture, AStartUpStepAnsweredUnexpectedlyEndsAtItsBoundOfflineWithTheQueueKept) {
    struct Answer {
        const char* kind;
        std::function<std::string(const std::string& id)> text;
    };
    // The four ways to miss the point: text that doesn't parse, an error for id 1, which no
    // request here has, an unknown response with the right id, and a skip with the right id. None
    // of them may count as the awaited answer.
    const std::vector<Answer> answers = {
        {"garbage", [](const std::string&) { return std::string("\x01garbage{"); }},
        {"error", [](const std::string&) { return std::string(R"({"response":"error","request_id":1,"error":"help_not_found"})"); }},
        {"unknown", [](const std::string& id) { return R"({"response":"surprise","request_id":")" + id + R"("})"; }},
        {"skipped", [](const std::string& id) { return R"({"response":"skipped","request_id":")" + id + R"("})"; }},
    };
    const std::vector<std::string> phases = {"user_register", "user_auth", "user_reload"};
    networkWait = std::chrono::milliseconds(1);  // the answers come at once; the bound is what takes time
    for (const std::string& phase : phases) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(phase + " answered " + answer.kind);
            // Without a credentials file the start-up has to register. The other two phases need
            // stored credentials, so that they get past that step.
            SaveLoadManager::DeleteFile(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY);
            if (phase != "user_register") StoreCredentials();
            WriteQueue({WssRequest("gift", 5).QueueRecord()});
            LoadLocalState();
            // The gift never gets an answer, so it has to be pending at the end of every round,
            // however far the start-up came.
            backend.Set("gift", [](const Json&) { return std::vector<PeerReply>{}; });  // unanswered
            backend.Set(phase, [&answer](const Json& request) {
                return std::vector{PeerReply::Text(answer.text(request.value("request_id", "")))};
            });
            connected = disconnected = 0;
            peer.ClearReceived();
            LogCapture log;
            const double startedAt = Time::timeAsDouble();
            const ConnectionStatus status = StartUp(3.0f);
            const double took = Time::timeAsDouble() - startedAt;
            EXPECT_GE(took, 3.0);
            // The step may take its 3 s and a little more for those before it, but not a second
            // full bound, which would make 6 s.
            EXPECT_LT(took, 4.5);
            EXPECT_FALSE(status.IsOpen);
            EXPECT_FALSE(APIManager::IsConnected());
            EXPECT_EQ(connected, 0);
            EXPECT_EQ(disconnected, 1);
            EXPECT_TRUE(log.Contains("No usable answer to " + phase + " within 3 s"));
            const auto names = RequestNames(peer.Received());
            ASSERT_FALSE(names.empty());
            // The step without a usable answer is the last thing sent: nothing goes on to the next
            // phase.
            EXPECT_EQ(names.back(), phase);
            // The gift stays queued, in memory and in the file, for the next start-up.
            const auto stored = QueueRequestsContainer::FromJsonString(QueueFileText());
            ASSERT_TRUE(stored);
            ASSERT_FALSE(stored->requests.empty());
            // Only the first record is checked, because in the reload phase a reload may be queued
            // behind the gift.
            EXPECT_EQ(stored->requests[0]->request, "gift");
            EXPECT_FALSE(stored->requests[0]->is_processed);
            // Restores the normal answer. Otherwise the user_reload rounds would still be stuck at
            // user_auth.
            backend.Remove(phase);
        }
    }
}

// A backend that skips every reload: one fresh reload per start-up, then the start-up ends offline;
// the file never holds the records already answered.
TEST_F(APIManagerFixture, ABackendSkippingEveryReloadGetsOneFreshReloadPerStartUp) {
    StoreCredentials();
    LoadLocalState();
    backend.Set("user_reload", [](const Json& request) {
        return std::vector{PeerReply::Text(R"({"response":"skipped","request_id":")" + request.value("request_id", "") + R"("})")};
    });
    networkWait = std::chrono::milliseconds(1);
    for (int startUp = 1; startUp <= 2; ++startUp) {
        peer.ClearReceived();
        EXPECT_FALSE(StartUp().IsOpen);
        // Keeps the game running after the start-up has ended, so a further reload sent late would
        // be caught by the next check.
        PumpSeconds(1.0);
        // The first reload belongs to the start-up and the second is the fresh one sent after the
        // skip. The second is skipped as well and no third follows, so the exchange can't go round
        // in circles.
        EXPECT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_auth", "user_reload", "user_reload"})) << startUp;
        const auto stored = QueueRequestsContainer::FromJsonString(QueueFileText());
        ASSERT_TRUE(stored);
        // A skip settles both reloads, so the next start-up has nothing to replay and sends the
        // same three messages again.
        EXPECT_TRUE(stored->requests.empty()) << QueueFileText();
    }
    // The same holds for a backend that refuses every reload with an error.
    backend.Set("user_reload", [](const Json& request) {
        return std::vector{PeerReply::Text(R"({"response":"error","request_id":")" + request.value("request_id", "") +
                                           R"(","error":"no_such_thing"})")};
    });
    peer.ClearReceived();
    EXPECT_FALSE(StartUp().IsOpen);
    PumpSeconds(1.0);
    EXPECT_EQ(RequestNames(peer.Received()), (std::vector<std::string>{"user_auth", "user_reload", "user_reload"}));
}

// The backend forgot the player: its credentials are set aside, a new player is registered (once
// per start-up) and the log says so.
TEST_F(APIManagerFixture, RejectedCredentialsAreSetAsideAndANewPlayerIsRegisteredOncePerStartUp) {
    struct Case {
        bool acceptsTheNewPlayer;
        std::vector<std::string> expectedSent;
    };
    const std::vector<Case> cases = {
        {true, {"user_auth", "user_register", "user_auth", "user_reload"}},
        {false, {"user_auth", "user_register", "user_auth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptsTheNewPlayer ? "new player accepted" : "every player rejected");
        // Removes the copies left by the previous case, so that exactly one can be expected below.
        // The list is complete before the first file is removed, so the loop doesn't disturb its
        // own search.
        for (const auto& [path, text] : KeptCredentials()) std::filesystem::remove(path);
        StoreCredentials();
        LoadLocalState();
        backend.Set("user_auth", [&c](const Json& request) {
            // The stored user-7 is rejected in both cases; only the newly registered user-1 may be
            // accepted.
            if (c.acceptsTheNewPlayer && request.value("user_id", "") == "user-1") {
                return std::vector{PeerReply::Text(R"({"response":"user_auth","update_available":0})")};
            }
            // The peer names the error and then closes the connection itself, so the new
            // registration has to survive the loss of the connection.
            return std::vector{PeerReply::Text(R"({"response":"error","request_id":-1,"error":"authentication_failure"})"),
                               PeerReply::CloseWith(1008, "authentication failed")};
        });
        peer.ClearReceived();
        LogCapture log;
        const ConnectionStatus status = StartUp();
        // If the new player is rejected too, the sequence stops after the second user_auth. A
        // second registration would create players without end against such a backend.
        EXPECT_EQ(RequestNames(peer.Received()), c.expectedSent);
        EXPECT_EQ(status.IsAuthed, c.acceptsTheNewPlayer);
        EXPECT_TRUE(APIManager::NewUserRegistered());
        EXPECT_EQ(data->UserId(), "user-1");
        EXPECT_NE(SaveLoadManager::LoadFile(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY).find("user-1"),
                  std::string::npos);
        // The old identity is kept beside the new one, not overwritten.
        const auto kept = KeptCredentials();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(kept[0].second.find("user-7"), std::string::npos);
        EXPECT_TRUE(log.Contains("The backend rejected the credentials of player user-7"));
        // The second warning belongs to the rejecting case alone, so its absence is checked for
        // the accepted player.
        EXPECT_EQ(log.Contains("rejected the newly registered player too"), !c.acceptsTheNewPlayer);
        backend.Remove("user_auth");
    }
}

// Requests that waited offline longer than the backend accepts are refused by name: they leave the
// queue and the requests behind them are still answered on the same connection.
TEST_F(APIManagerFixture, QueuedRequestsPastTheBackendsWindowAreDroppedAndTheRestGoesOn) {
    StoreCredentials();
    // The stored queue already ends in a reload, so the start-up adds none at first; whether it
    // needs another depends on the answer to id 5.
    WriteQueue({WssRequest("gift", 3).QueueRecord(), WssRequest("club_help", 4).QueueRecord(), WssRequest("user_reload", 5).QueueRecord()});
    LoadLocalState();
    auto expired = [](const Json& request) {
        const std::string id = request.value("request_id", "");
        return R"({"response":"error","request_id":)" + id + R"(,"error":"request_expired"})";
    };
    backend.Set("gift", [&](const Json& request) { return std::vector{PeerReply::Text(expired(request))}; });
    backend.Set("club_help", [](const Json&) { return std::vector{PeerReply::Text(R"({"response":"skipped","request_id":4})")}; });
    backend.Set("user_reload", [&](const Json& request) {
        const std::string id = request.value("request_id", "");
        // The stored reload has expired as well. The start-up still needs a real answer, so a
        // fresh reload with id 6 follows and gets one.
        if (id == "5") return std::vector{PeerReply::Text(expired(request))};
        return std::vector{PeerReply::Text(R"({"response":"user_reload","request_id":)" + id + R"(,"country":"NL"})")};
    });
    LogCapture log;
    const ConnectionStatus status = StartUp();
    EXPECT_TRUE(status.IsOpen);
    EXPECT_TRUE(status.IsAuthed);
    EXPECT_EQ(connected, 1);
    // The refusals are settled on the open connection: no close, no reconnect.
    EXPECT_EQ(disconnected, 0);
    EXPECT_EQ(RequestNames(peer.Received()),
              (std::vector<std::string>{"user_auth", "gift", "club_help", "user_reload", "user_reload"}));
    // Refused, skipped and answered requests all end as processed, so none of them is replayed at
    // the next start-up.
    EXPECT_EQ(QueuedSummary(), (std::vector<std::string>{"3 gift done", "4 club_help done", "5 user_reload done", "6 user_reload done"}));
    EXPECT_TRUE(log.Contains("Request 3 gift waited longer than the backend accepts"));
    // An expired request has its own handling and must not fall through to the report for unknown
    // errors.
    EXPECT_FALSE(log.Contains("UNHANDLED API ERROR"));
}
