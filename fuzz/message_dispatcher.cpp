// The backend message dispatcher: any text arriving on the connection goes to
// APIManager::MessageReceivedHandler, as the WebSocket manager hands it over, with the game's data
// manager and API manager in place and the game held offline (the fake connection: nothing leaves
// the process). Contract checked beyond "no crash":
// - only the request the message answers leaves the queue: every queued request stays as it was,
//   except that the one whose id the message carries may be marked answered;
// - the credentials change only for a "user_register" answer carrying a non-empty user id and
//   token (strings), and then to exactly those, saved;
// - the queue file stays one whole queue;
// - no log line carries an access token (unless the message itself spells it out).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/Json.h"
#include "Platform/Runtime/GameObject.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/WebSocketManager.h"
#include "Scripts/API/WssRequest.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"
#include "Support/LogCapture.h"

namespace {

FuzzSupport::ScratchDataDirectory* g_directory = nullptr;
DataManager* g_data = nullptr;
const std::string kUserId = "user-base-0001";
const std::string kToken = "tok-base-SECRET-4f2a9c";

std::vector<RequestQueueRecord> Waiting() {
    std::vector<RequestQueueRecord> records;
    records.push_back(WssRequest("user_reload", 3).QueueRecord());
    records.push_back(WssRequest("hello", 4).QueueRecord());
    records.push_back(WssRequest("level_completed", 5, {{"level", "12"}}).QueueRecord());
    return records;
}

std::optional<std::int64_t> AnsweredId(const Platform::Json& message) {
    if (!message.is_object() || !message.contains("request_id")) return std::nullopt;
    const Platform::Json& id = message["request_id"];
    if (id.is_number_integer()) return id.get<std::int64_t>();
    if (id.is_string()) {
        const std::string text = id.get<std::string>();
        if (text.empty() || text.size() > 11) return std::nullopt;
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (*end == '\0') return value;
    }
    return std::nullopt;
}

// Every input meets the same game: the base player's credentials saved, the queue holding Waiting().
std::vector<RequestQueueRecord> StartFromTheBaseState() {
    g_directory->Clear();
    g_data->SavePlayerCredentials(kUserId, kToken);
    FUZZ_CHECK(FuzzSupport::RunToEnd(APIManager::LoadQueue()), "the empty queue loads");
    const std::vector<RequestQueueRecord> waiting = Waiting();
    for (const RequestQueueRecord& record : waiting) APIManager::EnqueueRequest(record);
    return waiting;
}

// The lines the game logs for a message, from the base state.
std::set<std::string> LinesLoggedFor(const std::string& message) {
    StartFromTheBaseState();
    Platform::LogCapture log(/*silenceStderr=*/false);
    APIManager::MessageReceivedHandler(message);
    FuzzSupport::App().AdvanceFrames(3);
    std::set<std::string> lines;
    for (const Platform::LogEntry& entry : log.Entries()) lines.insert(entry.text);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    g_directory = new FuzzSupport::ScratchDataDirectory();
    FuzzSupport::App();
    APIManager::forceOffline = true;
    Platform::GameObject* managers = Platform::GameObject::Create("Managers");
    g_data = managers->AddComponent<DataManager>();
    managers->AddComponent<WebSocketManager>();
    managers->AddComponent<APIManager>();
    FuzzSupport::App().AdvanceFrames(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string message(FuzzSupport::AsText(data, size));
    const std::vector<RequestQueueRecord> waiting = StartFromTheBaseState();

    Platform::LogCapture log;
    APIManager::MessageReceivedHandler(message);
    FuzzSupport::App().AdvanceFrames(3);
    // The game's lines only: the checks below read the saved files back, and those reads log too.
    const std::vector<Platform::LogEntry> entries = log.Entries();

    const std::optional<Platform::Json> parsed = Platform::ParseJson(message);
    const std::optional<std::int64_t> answered = parsed ? AnsweredId(*parsed) : std::nullopt;
    const RequestQueueList& queue = APIManager::QueuedRequests();
    FUZZ_CHECK(queue.size() >= waiting.size(), "no queued request disappears");
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const RequestQueueRecord& now = *queue[i];
        FUZZ_CHECK(now.request == waiting[i].request && now.request_id == waiting[i].request_id &&
                       now.request_message == waiting[i].request_message,
                   "a queued request keeps its envelope");
        if (now.is_processed) FUZZ_CHECK(answered && *answered == now.request_id, "only the answered request is marked answered");
    }
    const std::string stored = SaveLoadManager::LoadFile(APIManager::QUEUE_FILE_NAME, APIManager::QUEUE_DIRECTORY);
    FUZZ_CHECK(QueueRequestsContainer::FromJsonString(stored).has_value(), "the queue file stays one whole queue");

    std::string newUser;
    std::string newToken;
    bool registers = false;
    if (parsed && parsed->is_object() && parsed->value("response", Platform::Json()) == "user_register") {
        const auto user = parsed->find("user_id");
        const auto token = parsed->find("access_token");
        const bool strings = (user == parsed->end() || user->is_string()) && (token == parsed->end() || token->is_string());
        if (strings && user != parsed->end() && token != parsed->end()) {
            newUser = user->get<std::string>();
            newToken = token->get<std::string>();
            registers = !newUser.empty() && !newToken.empty();
        }
    }
    if (registers) {
        FUZZ_CHECK(g_data->UserId() == newUser && g_data->AccessToken() == newToken, "a registration answer gives its credentials");
        const auto saved = PlayerCredentials::FromJsonString(SaveLoadManager::LoadFile("player_credentials.drux", "Data"));
        FUZZ_CHECK(saved && saved->user_id == newUser && saved->access_token == newToken, "and saves them");
    } else {
        FUZZ_CHECK(g_data->UserId() == kUserId && g_data->AccessToken() == kToken, "no other message changes the credentials");
    }
    // A message that itself spells out the stored token (a response name made of it, say) may be
    // echoed as the backend sent it: what must never be logged is the token the game holds.
    const bool messageSpellsTheToken = message.find(kToken) != std::string::npos;
    for (const Platform::LogEntry& entry : entries) {
        FUZZ_CHECK(messageSpellsTheToken || entry.text.find(kToken) == std::string::npos, "no log line carries the access token");
    }
    // A new token may happen to spell part of a line's fixed text (a tag, a path, a response name):
    // a line that reads the same when the answer carries another token of the same length leaks nothing.
    if (registers && newToken.size() >= 12 && newUser.find(newToken) == std::string::npos) {
        Platform::Json otherAnswer = *parsed;
        otherAnswer["access_token"] = std::string(newToken.size(), newToken.front() == 'Z' ? 'Y' : 'Z');
        const std::set<std::string> fixedLines = LinesLoggedFor(otherAnswer.dump());
        for (const Platform::LogEntry& entry : entries) {
            FUZZ_CHECK(entry.text.find(newToken) == std::string::npos || fixedLines.contains(entry.text),
                       "no log line carries the new access token");
        }
    }
    return 0;
}
