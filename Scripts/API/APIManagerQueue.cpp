// The queue, the dispatcher and the sending services of APIManager (see APIManager.h).
#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/Routines.h"
#include "Scripts/API/APIManager.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/Data/SaveLoadManager.h"

using namespace Platform;

namespace {
void LogIf(bool on, const std::string& line) {
    if (on) Log::Info(line);
}

}  // namespace

// "request_id" as an integer: a JSON integer or decimal text (the envelope sends it as text).
std::optional<std::int32_t> APIManager::ReadRequestId(const Json& p_answer) {
    if (!p_answer.is_object()) return std::nullopt;
    const auto found = p_answer.find("request_id");
    if (found == p_answer.end()) return std::nullopt;
    if (found->is_number_integer()) {
        const auto value = found->get<long long>();
        // Refused rather than cut down: 2147483648 would otherwise wrap to a negative id and could
        // match the wrong record.
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (found->is_string()) {
        const std::string text = found->get<std::string>();
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole text: "42" gives 42 and "-1" gives -1, while "42a" stops
        // before the end, and " 42" or a value beyond 32 bits fails in the conversion.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
    }
    return std::nullopt;
}

Routine APIManager::LoadQueue() {
    S()._queuedRequests.clear();
    const LoadedFile file = SaveLoadManager::LoadFileChecked(QUEUE_FILE_NAME, QUEUE_DIRECTORY);
    const std::string& text = file.text;
    co_await NextFrame();
    if (file.state == E_LoadState::Unreadable) {
        // As with a file that is not a queue: the requests in it are kept for a later look, never
        // written over by the next save.
        Log::Error("[APIManager][LoadQueue] The requests file could not be read (" + file.reason + "); it is kept and the queue starts empty");
        SaveLoadManager::SetAsideUnreadableFile(QUEUE_FILE_NAME, QUEUE_DIRECTORY);
        co_return;
    }
    if (text.empty()) {
        S()._queuedRequests.clear();
        Log::Info("<color=red>[APIManager] Requests file empty or not found</color>");
    } else {
        std::string error;
        const std::optional<QueueRequestsContainer> container = QueueRequestsContainer::FromJsonString(text, &error);
        if (!container) {
            // The counter keeps its value and the queue starts empty; the unreadable file is kept
            // aside so that the next save cannot destroy requests a person may still recover.
            Log::Error("[APIManager][LoadQueue] The requests file is not a queue (" + error + "); it is kept as " +
                       std::string(QUEUE_FILE_NAME) + ".corrupt");
            SaveLoadManager::SetAsideUnreadableFile(QUEUE_FILE_NAME, QUEUE_DIRECTORY);
            co_return;
        }
        S()._queuedRequests = container->requests;
        // Besides dropping answered records, this sorts the list, so the back() read below is the
        // highest id.
        PruneAndSortQueue();
        Log::Info(Format("[APIManager] Successfuly loaded requests {0}", S()._queuedRequests.size()));
    }
    // New ids must lie above the queued ones, because an answer is matched to its record by id
    // alone. With 4, 7 and 9 in the file the counter goes on after 9; with nothing queued it
    // starts over.
    if (S()._queuedRequests.empty()) {
        RequestId::Reset();
    } else {
        RequestId::ContinueAfter(S()._queuedRequests.back()->request_id);
    }
}

void APIManager::PruneAndSortQueue() {
    // The null test comes first for a reason: the sort below and the searches elsewhere
    // dereference each record without asking.
    std::erase_if(S()._queuedRequests, [](const auto& record) { return !record || record->is_processed; });
    // The stable sort leaves records with equal ids in the order they were queued, and so keeps
    // DequeueRequest's choice of the first one steady.
    std::stable_sort(S()._queuedRequests.begin(), S()._queuedRequests.end(),
                     [](const auto& a, const auto& b) { return a->request_id < b->request_id; });
}

void APIManager::SaveQueue() {
    // The file holds what is still to be sent or answered; answered records live on in memory only
    // until the next pruning, and a load would drop them anyway.
    RequestQueueList pending;
    std::copy_if(S()._queuedRequests.begin(), S()._queuedRequests.end(), std::back_inserter(pending),
                 [](const auto& record) { return record && !record->is_processed; });
    const QueueRequestsContainer container(pending);
    // A failed write must not reach the callers: they still have to send the request or run the
    // answer's callback, and both work from the list in memory.
    try {
        SaveLoadManager::SaveFile(container.ToJsonString(), QUEUE_FILE_NAME, QUEUE_DIRECTORY);
    } catch (const std::exception& e) {
        // The list in memory stays authoritative; the next save tries again.
        Log::Error(std::string("[APIManager][SaveQueue] The requests file could not be written: ") + e.what());
    }
}

// Removes the file only. The list in memory stays, and the next SaveQueue writes the file again.
void APIManager::DeleteQueue() { SaveLoadManager::DeleteFile(QUEUE_FILE_NAME, QUEUE_DIRECTORY); }

void APIManager::EnqueueRequest(const RequestQueueRecord& p_record) {
    LogIf(S()._logsEnabled, Format("[APIManager][Queue][EnqueingRequest] {0} {1}", p_record.request_id, p_record.request));
    // Held by shared pointer, so the replay's copy of the list and the queue see the same
    // is_processed mark.
    S()._queuedRequests.push_back(std::make_shared<RequestQueueRecord>(p_record));
    SaveQueue();
}

std::string APIManager::DequeueRequest(std::int32_t p_requestId) {
    // The record is only marked, not removed; pruning takes it out later. A second answer with the
    // same id therefore still gets the request's name as long as the record is in the list.
    const auto found = std::find_if(S()._queuedRequests.begin(), S()._queuedRequests.end(),
                                    [p_requestId](const auto& record) { return record->request_id == p_requestId; });
    if (found == S()._queuedRequests.end()) return {};
    RequestQueueRecord& record = **found;
    LogIf(S()._logsEnabled, Format("[APIManager][Queue][DequeingRequest] {0} {1}", record.request_id, record.request));
    if (!record.is_processed) {  // an answer to a record already answered changes no file
        record.is_processed = true;
        SaveQueue();
    }
    return record.request;
}

void APIManager::RequestUserReloadIfItIsNotInTheQueue() {
    // Pending means not yet answered, whether sent or not: a reload on its way to the backend also
    // holds back a second one.
    const bool pending = std::any_of(S()._queuedRequests.begin(), S()._queuedRequests.end(), [](const auto& record) {
        return record->request == "user_reload" && !record->is_processed;
    });
    if (!pending) UserReload();
}

void APIManager::MessageReceivedHandler(const std::string& p_message) {
    const std::optional<Json> parsed = ParseJson(p_message);
    if (!parsed || !parsed->is_object()) {
        // Nothing to route: no id can be trusted, so nothing is dequeued.
        Log::Warning("[APIManager][MessageReceivedHandler] Dropped a message that is not a JSON object");
        return;
    }
    const Json& answer = *parsed;
    const auto responseMember = answer.find("response");
    // A missing or non-text name becomes "", which matches none of the names below and ends in the
    // last branch.
    const std::string response =
        responseMember != answer.end() && responseMember->is_string() ? responseMember->get<std::string>() : std::string();
    const auto idMember = answer.find("request_id");
    const std::string idJson = idMember != answer.end() ? DumpJson(*idMember) : std::string();
    // Only the name and the id are logged, not the message itself: the answer to user_register
    // carries the access token.
    const std::string line = Format("[APIManager][MessageReceivedHandler] response: {0} request_id {1}", response, idJson);
    Log::Info(line);
    FirebaseManager::CrashlyticsLog(line);

    const std::optional<std::int32_t> id = ReadRequestId(answer);
    auto dequeue = [&id]() { return id ? DequeueRequest(*id) : std::string(); };
    // No dequeue for this answer or the next one: registration and authentication are sent without
    // a queue record.
    if (response == "user_register") {
        RegisterNewUserCallback(answer);
    } else if (response == "user_auth") {
        UserAuthCallback(answer);
    } else if (response == "user_reload") {
        // The record is marked before the callback runs. Otherwise a reload requested from inside
        // it would be held back by the one just answered.
        dequeue();
        UserReloadCallback(answer);
    } else if (response == "error") {
        // ErrorCallback needs the name to tell a refused user_reload from other requests, and
        // needs the record marked: a fresh reload is sent only when no unprocessed one is queued.
        const std::string requestName = dequeue();
        ErrorCallback(answer, requestName);
    } else if (response == "hello") {
        dequeue();
        InternetCheckerCallback(answer);
    } else if (response == "skipped") {
        // A skipped answer takes effect only through its record; without an id or a match there is
        // nothing to mark.
        if (!id) return;
        const auto found = std::find_if(S()._queuedRequests.begin(), S()._queuedRequests.end(),
                                        [&id](const auto& record) { return record->request_id == *id; });
        if (found == S()._queuedRequests.end()) return;
        // Marked before the reload below is asked for, because
        // RequestUserReloadIfItIsNotInTheQueue would still find this record pending and send
        // nothing.
        if (!(*found)->is_processed) {
            (*found)->is_processed = true;
            SaveQueue();
        }
        // A reload the backend had answered before (its answer lost with an earlier connection)
        // updates nobody now: one fresh reload lets the start-up end connected.
        if ((*found)->request == "user_reload" && !S().playerUpdated && IsConnected()) RequestFreshReloadOnce(*id, "was skipped");
    } else {
        dequeue();
        const auto modules = S()._internalApiModules;
        for (const Handle<APIModule>& module : modules) {
            APIModule* alive = module.get();
            // The first module in registration order that has a receiver takes the answer and the
            // search ends, which is why ForEachModule is not used here.
            if (alive && alive->HasReceiver(response)) {
                alive->SetResponse(answer);
                break;
            }
        }
    }
}

Routine APIManager::InternalQueueProcessing(float p_bound) {
    LogIf(S()._logsEnabled, Format("[APIManager][InternalQueueProcessing][INITIALIZING]Before {0}", S()._queuedRequests.size()));
    std::erase_if(S()._queuedRequests, [](const auto& record) { return !record || record->is_processed; });
    LogIf(S()._logsEnabled, Format("[APIManager][InternalQueueProcessing][INITIALIZING] Processing {0} pending requests...",
                               S()._queuedRequests.size()));
    PruneAndSortQueue();
    // After the sort this is the record with the highest id, or null for an empty queue.
    const std::shared_ptr<RequestQueueRecord> last = S()._queuedRequests.empty() ? nullptr : S()._queuedRequests.back();
    if (last) {
        // Done before the reload below takes its id, so that the reload sorts behind everything
        // already queued.
        RequestId::ContinueAfter(last->request_id);
    } else {
        RequestId::Reset();
    }
    // The replay has to end with a user_reload, whose answer sets the playerUpdated that the wait
    // below needs. One already in last place serves; an earlier one does not. With 12 user_reload
    // followed by 13 of another kind, a further reload is added behind 13.
    if (last && last->request == "user_reload" && !last->is_processed) {
        Log::Info("<color=red>[APIManager][InternalQueueProcessing] NOT ADDING USER_RELOAD");
        Log::Info(Format("<color=red>[APIManager][InternalQueueProcessing] _lastRequestRecord null? {0}</color>", true));
        Log::Info(Format("<color=red>[APIManager][InternalQueueProcessing] request {0} {1} {2}</color>", last->request_id,
                         last->request, last->is_processed));
    } else {
        Log::Info("<color=lime>[APIManager][InternalQueueProcessing] Adding user_reload</color>");
        Log::Info(Format("<color=lime>[APIManager][InternalQueueProcessing] _lastRequestRecord != null? {0}</color>", last != nullptr));
        if (last) {
            Log::Info(Format("<color=lime>[APIManager][InternalQueueProcessing] request {0} {1} {2}</color>", last->request_id,
                             last->request, last->is_processed));
        }
        const WssRequest reload("user_reload", RequestId::Id());
        // Only queued here, because the loop below sends it with the rest. Calling UserReload()
        // instead would send it at once and then a second time from the loop.
        EnqueueRequest(reload.QueueRecord());
    }
    FirebaseManager::CrashlyticsLog("[APIManager][InternalQueueProcessing] Here we start processing offline queue...");
    const RequestQueueList toSend = S()._queuedRequests;  // answers arrive only between frames
    for (const auto& record : toSend) {
        LogIf(S()._logsEnabled, Format("[APIManager][InternalQueueProcessing][INITIALIZING][Send] {0} {1}", record->request_id, record->request));
        // Sent one after another without waiting for single answers. Each record stays pending
        // until its own answer arrives, so whatever a lost connection cuts off is replayed next
        // time.
        WebSocketManager::Send(record->request_message, 0);
    }
    LogIf(S()._logsEnabled, "[APIManager][InternalQueueProcessing][INITIALIZING] Waiting while we get player updated...");
    co_await WaitWhileAtMost([] { return IsConnected() && !S().playerUpdated; }, p_bound);
    // Connected means that the player is updated, not that the queue is empty: other requests may
    // still be waiting for their answers when the event is raised. If the connection was lost
    // during the wait, neither branch runs.
    if (IsConnected() && S().playerUpdated) {
        FirebaseManager::CrashlyticsLog("[APIManager][InternalQueueProcessing] Offline queue finished processing. Game got connected.");
        OnGameGotConnected.Raise();
    } else if (IsConnected()) {
        GiveUpStartUpStep("user_reload", p_bound);
    }
    LogIf(S()._logsEnabled, Format("[APIManager][InternalQueueProcessing][INITIALIZING] Queue finished process with {0} pending requests",
                               S()._queuedRequests.size()));
}

void APIManager::QueueRequestAndSend(const std::string& p_request, const std::optional<RequestParameters>& p_parameters,
                                     const std::optional<WssRequest>& p_prepared) {
    LogIf(S()._logsEnabled, "<color=green>[APIManager][Regular Request] " + p_request + "</color>");
    // A prepared request is used as it is, with its own id; the name then serves only the log and
    // the parameters are ignored. A new id is drawn only when none is prepared.
    WssRequest request = p_prepared ? *p_prepared : WssRequest(p_request, RequestId::Id(), p_parameters.value_or(RequestParameters{}));
    StartOwned(QueueRequestAndSendAsync(std::move(request)));
}

// Takes the request by value because a coroutine keeps reference parameters as references, and the
// caller's objects may be gone when it resumes after a wait.
Routine APIManager::QueueRequestAndSendAsync(WssRequest p_request) {
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][QueueRequestAndSendAsync][{0}][{1}] Processing Request {2}...</color>",
                               p_request.RequestId, p_request.Request, p_request.Request));
    // Saved before the first wait, so the request survives a failed start-up or the end of the
    // game and goes out with a later replay.
    EnqueueRequest(p_request.QueueRecord());
    // The start-up's replay already covers this record, as it is in the queue by now. The 3 s
    // apply only if no other start-up is running.
    if (!IsConnected()) co_await InitializeAsync(nullptr, 3.0f);
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][QueueRequestAndSendAsync][{0}][IsConnected {1}] [PlayerUpdated {2}]</color>",
                               p_request.Request, IsConnected(), S().playerUpdated));
    // Has no bound of its own. It relies on the start-up, which closes the connection when the
    // reload is not answered in time and so ends this loop.
    while (IsConnected() && !S().playerUpdated) {
        LogIf(S()._logsEnabled, Format("<color=cyan>[APIManager][QueueRequestAndSendAsync][{0}][IsConnected {1}] Waiting while player is Updated...</color>",
                                   p_request.Request, IsConnected()));
        co_await NextFrame();
    }
    if (IsConnected() && S().playerUpdated) {
        const std::int32_t id = p_request.RequestId;
        // Looked up again by id, since the replay may have pruned and reordered the list during
        // the waits. A record answered meanwhile is marked or gone, and is not sent again.
        const auto found = std::find_if(S()._queuedRequests.begin(), S()._queuedRequests.end(),
                                        [id](const auto& record) { return record->request_id == id; });
        if (found != S()._queuedRequests.end() && !(*found)->is_processed) {
            LogIf(S()._logsEnabled, Format("<color=green>[APIManager][QueueRequestAndSendAsync][{0}][IsConnected {1}][IsUpdated {2}] Request sent!</color>",
                                       p_request.Request, IsConnected(), S().playerUpdated));
            WebSocketManager::Send((*found)->request_message, 0);
        }
    }
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][QueueRequestAndSendAsync][Finished Request {0} {1}Process]</color>",
                               p_request.RequestId, p_request.Request));
}

void APIManager::InternetRequiredRequestAndSend(const std::string& p_request, const std::optional<RequestParameters>& p_parameters,
                                                const std::optional<WssRequest>& p_prepared, float p_tolerance,
                                                std::function<void()> p_noInternetCallback, bool p_showPopUp) {
    LogIf(S()._logsEnabled, "<color=green>[APIManager][Internet Required Request] [" + p_request + "]</color>");
    // The routine gets its own copies of the arguments, because it can outlive this call and the
    // references passed to it.
    StartOwned(InternetRequiredRequestAndSendAsync(p_request, p_parameters, p_prepared, p_tolerance, std::move(p_noInternetCallback),
                                                   p_showPopUp));
}

Routine APIManager::InternetRequiredRequestAndSendAsync(std::string p_request, std::optional<RequestParameters> p_parameters,
                                                        std::optional<WssRequest> p_prepared, float p_tolerance,
                                                        std::function<void()> p_noInternetCallback, bool p_showPopUp) {
    LogIf(S()._logsEnabled, "<color=blue>[APIManager][InternetRequiredRequestAndSendAsync][Processing Request <b>" + p_request + "</b>...]</color>");
    // Unlike QueueRequestAndSend, nothing is queued on this path: a request that cannot be sent
    // now is dropped, and the caller hears of it through the callback.
    if (!IsConnected()) {
        LogIf(S()._logsEnabled, "<color=blue>[APIManager][InternetRequiredRequestAndSendAsync][<b>" + p_request +
                                "</b>] Not connected Initializing API Manager ...</color>");
        co_await InitializeAsync(nullptr, p_tolerance);
    }
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][InternetRequiredRequestAndSendAsync][<b>{0}</b>] IsConnected {1} PlayerUpdated {2}</color>",
                               p_request, IsConnected(), S().playerUpdated));
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][InternetRequiredRequestAndSendAsync][<b>{0}</b>] In case playerUpdated {1} is false and game is connected, we wait until we update player</color>",
                               p_request, S().playerUpdated));
    // Also covers a connection opened by someone else whose replay is still running: a request
    // goes out only after the player has been updated.
    co_await WaitWhile([] { return IsConnected() && !S().playerUpdated; });
    LogIf(S()._logsEnabled, Format("[APIManager][InternetRequiredRequestAndSendAsync][<b>{0}</b>] At this point IsConnected {1} and playerUpdated {2}",
                               p_request, IsConnected(), S().playerUpdated));
    if (!IsConnected() || !S().playerUpdated) {
        LogIf(S()._logsEnabled, "<color=red>[APIManager][InternetRequiredRequestAndSendAsync][<b>" + p_request + "</b>] No Internet Callback</color>");
        // Called before the closing actions, which reset _apiError, so the callback can still read
        // why the start-up failed.
        InternetRequiredNoInternetCallback(p_noInternetCallback, p_showPopUp);
        LogIf(S()._logsEnabled, "<color=red>[APIManager][InternetRequiredRequestAndSendAsync][<b>" + p_request + "</b>] We do close connection actions</color>");
        ClosedConnectionActions();
        co_return;
    }
    // The id is drawn only now because the start-up's replay sets the counter anew: one drawn
    // before the wait could be handed out a second time afterwards.
    const WssRequest request =
        p_prepared ? *p_prepared : WssRequest(p_request, RequestId::Id(), p_parameters.value_or(RequestParameters{}));
    // The routine ends without waiting for the answer, which comes back through
    // MessageReceivedHandler. The time limit and the failure callback are handed to the socket
    // manager.
    WebSocketManager::Send(request.RequestMessage, p_tolerance,
                           [p_noInternetCallback, p_showPopUp] { InternetRequiredNoInternetCallback(p_noInternetCallback, p_showPopUp); });
    LogIf(S()._logsEnabled, Format("<color=blue>[APIManager][InternetRequiredRequestAndSendAsync][<b>{0}</b>][Finished Request {1} {2} Process]</color>",
                               p_request, request.RequestId, request.Request));
}

void APIManager::InternetRequiredNoInternetCallback(const std::function<void()>& p_noInternetCallback, bool /*p_showPopUp*/) {
    LogIf(S()._logsEnabled, "[APIManager][InternetRequiredNoInternetCallback]");
    // Calling an empty std::function throws, so this test is what lets callers pass no callback.
    if (p_noInternetCallback) p_noInternetCallback();
    LogIf(S()._logsEnabled, Format("[APIManager][InternetRequiredNoInternetCallback] APIError {0}", S()._apiError));
}

void APIManager::InternetChecker(APIResponseReceiver p_connectedCallback, std::function<void()> p_notConnectedCallback,
                                 bool p_showPopUp, bool /*p_disableInteraction*/, float p_waitingTime) {
    // Stored before the request goes out, because the hello answer carries no link to its caller.
    // There is a single slot: a later check replaces the receiver of an earlier one, while each
    // not-connected callback travels with its own request.
    S()._customInternetCheckeCallback = std::move(p_connectedCallback);
    const std::string line = "[APIManager][InternetChecker] We send hello api to check connection...";
    Log::Info(line);
    FirebaseManager::CrashlyticsLog(line);
    InternetRequiredRequestAndSend("hello", std::nullopt, std::nullopt, p_waitingTime,
                                   [notConnected = std::move(p_notConnectedCallback)] {
                                       const std::string missed = "[APIManager][InternetChecker] NO CONNECTED: Hello api response was not received";
                                       Log::Info(missed);
                                       FirebaseManager::CrashlyticsLog(missed);
                                       if (notConnected) notConnected();
                                   },
                                   p_showPopUp);
}

void APIManager::InternetCheckerCallback(const Json& p_answer) {
    const std::string line = "[APIManager][InternetCheckerCallback] CONNECTED: Hello API response received";
    Log::Info(line);
    FirebaseManager::CrashlyticsLog(line);
    // The slot is empty when the receiver has been used already or a disconnect cleared it; the
    // hello answer is then only logged.
    if (S()._customInternetCheckeCallback) {
        // Taken out and the slot cleared before the call, so the receiver may start a new check
        // from inside. Clearing afterwards would wipe the receiver that check had just stored.
        const APIResponseReceiver callback = std::move(S()._customInternetCheckeCallback);
        S()._customInternetCheckeCallback = nullptr;
        callback(p_answer);
    }
}
