/*
 * Runs the backend connection from opening the socket to clearing up after its loss. The start-up
 * routine sends a request and then polls flags frame by frame; the answers arrive through the
 * message handler, whose callbacks set those flags or store credentials, so sender and waiter meet
 * only in the shared state behind S(). The order is fixed: connection, user_register when no
 * player is stored, user_auth, then the queue replay, which waits for playerUpdated. Error answers
 * steer the same flags, and the waits also end when the connection drops or their time runs out.
 */
#include "Scripts/API/APIManager.h"

#include <algorithm>
#include <stdexcept>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/DeviceInfo.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/Time.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/Data/DataManager.h"
#include "Scripts/Data/SaveLoadManager.h"

using namespace Platform;

// Looked up in the current context at each call, so the static methods need no instance to reach
// the state.
APIManager::State& APIManager::S() { return Platform::RuntimeContext::Current().Get<State>(); }

namespace {
// Each event starts with one empty handler, so raising one never finds it without handlers.
template <class E>
E& WithEmptyHandler(E& event) {
    // The generic lambda accepts any argument list, so one helper serves the events with a payload
    // and those without.
    event.AddForever([](auto&&...) {});
    return event;
}

// The switch holds back only the output: the caller has already built the text, Format included,
// when the test is made.
void LogIf(bool on, const std::string& line) {
    if (on) Log::Info(line);
}
}  // namespace

APIManager::APISoftErrorEvent APIManager::OnSoftErrorReceivedEvent;
APIManager::ConnectionStatusEvent APIManager::OnGameGotConnected;
APIManager::ConnectionStatusEvent APIManager::OnGameGotDisconnected;
// Must stay below the three events: objects of one source file are initialised in the order of
// their definition, and further up this could add handlers to events not yet constructed.
static const bool kEventsSeeded = [] {
    WithEmptyHandler(APIManager::OnSoftErrorReceivedEvent);
    WithEmptyHandler(APIManager::OnGameGotConnected);
    WithEmptyHandler(APIManager::OnGameGotDisconnected);
    return true;
}();

void APIManager::Awake() { Instance = this; }

void APIManager::Start() {
    Instance = this;
    webSocketManager = GetComponent<WebSocketManager>();
    // Copied once. The log calls read the context's flag, so a later change of the member has no
    // effect on them.
    S()._logsEnabled = logsEnabled;
}

void APIManager::OnDestroy() {
    // Only the current manager may reset the shared state. When another one has already taken
    // Instance over, the end of the older one must leave its flags, modules and queue alone.
    if (Instance != this) return;
    // The process-wide state goes back to its start: the next manager begins afresh.
    Instance = nullptr;
    S()._initializeHandle = 0;
    S()._playerAuthed = S().playerUpdated = S()._newUserRegistered = S()._credentialsRejected = false;
    S()._freshReloadAllowed = true;
    S()._updateType = E_UpdateType::None;
    S()._apiError = E_APIError::none;
    // Empties the list in memory only. The queue file stays, so LoadQueue can bring the unanswered
    // requests back.
    S()._queuedRequests.clear();
    S()._customInternetCheckeCallback = nullptr;
    S()._internalApiModules.clear();
}

RoutineId APIManager::StartOwned(Routine p_routine) { return Routines::Start(std::move(p_routine), Instance); }

void APIManager::RegisterModule(APIModule& p_module) { S()._internalApiModules.emplace_back(&p_module); }

void APIManager::ForEachModule(const std::function<void(APIModule&)>& p_action) {
    const auto modules = S()._internalApiModules;  // a handler may register another module
    for (const Handle<APIModule>& module : modules) {
        // Modules are held by handle, so one that has been destroyed is skipped here; its entry
        // stays in the list.
        if (APIModule* alive = module.get()) p_action(*alive);
    }
}

Routine APIManager::InitializeAsync(APIConnectionDelegate p_delegate, float p_customInitializeToleranceTime) {
    if (Routines::IsRunning(S()._initializeHandle)) {
        LogIf(S()._logsEnabled, "<color=orange>[APIManager] InitializeAsync Aborted, already running</color>");
    } else {
        // The tolerance counts only for the caller that starts the run. One that asks for 10 s
        // while a run begun with 3 s is under way waits under the 3 s bounds.
        S()._initializeHandle = StartOwned(_internal_initialize_async(p_customInitializeToleranceTime));
    }
    // A copy, because the shared handle may name a later start-up by the time this wait is over.
    // The state is tested again since the run may have ended already: with forceOffline it
    // finishes without waiting for anything.
    const RoutineId startUp = S()._initializeHandle;
    if (Routines::IsRunning(startUp)) co_await WaitForRoutine(startUp);
    // The callback is optional and is called whatever the outcome, so its receiver must look at
    // the status. Callers that pass nullptr read the shared state after the wait instead.
    if (p_delegate) {
        Log::Info(Format("[APIManager] At this point IsConnected {0} PlayerAuthed {1} UpdateType {2} APIError {3}", IsConnected(),
                         S()._playerAuthed, S()._updateType, S()._apiError));
        p_delegate(ConnectionStatus{IsConnected(), S()._playerAuthed, S()._updateType, S()._apiError});
    }
}

Routine APIManager::_internal_initialize_async(float p_tolerance) {
    LogIf(S()._logsEnabled, Format("<color=yellow>[APIManager][INITIALIZING] Initializing API Connection {0}...</color>", p_tolerance));
    // Cleared before anything is sent, because the waits below end on these flags: a _playerAuthed
    // left over from an earlier run would let the start-up go on without an answer.
    S()._playerAuthed = false;
    S().playerUpdated = false;
    S()._newUserRegistered = false;
    S()._credentialsRejected = false;
    S()._freshReloadAllowed = true;
    S()._apiError = E_APIError::none;
    Log::Info(Format("[APIManager] PlayerUpdated {0}", S().playerUpdated));
    S()._updateType = E_UpdateType::None;
    if (forceOffline) {
        Log::Info("[APIManager][_internal_initialize_async] Not connecting: the game is forced offline");
        co_return;
    }
    Log::Info("[APIManager][_internal_initialize_async] Connecting because we don't have to force the Offline");

    // Every wait for an answer lasts at most this long: a backend that answers with something else
    // (or with nothing, while it keeps the connection) cannot hold the start-up.
    const float bound = p_tolerance > 0 ? p_tolerance : WebSocketManager::MESSAGE_RESPONSE_TOLERANCE_TIME;
    // Asked afresh at each poll; without a DataManager the player counts as not registered.
    auto registered = [] { return DataManager::Instance && DataManager::Instance->IsPlayerRegistered(); };
    bool registeredAnew = false;
    co_await OpenConnection(p_tolerance);
    // Passes at most twice: the one continue is reached only while registeredAnew is false, and it
    // sets it. Every other path through the body leaves the loop.
    while (IsConnected()) {
        if (!registered()) {
            RegisterUser();
            LogIf(S()._logsEnabled, "[APIManager][INITIALIZING] Registering new user...");
            // RegisterNewUserCallback ends this wait by saving the credentials. An answer without
            // a user id or token saves nothing, so the wait then lasts until the bound or a
            // disconnect.
            co_await WaitWhileAtMost([registered] { return IsConnected() && !registered(); }, bound);
            if (!registered()) {
                // Still being connected here means that time ran out. After a disconnect there is
                // nothing left to close.
                if (IsConnected()) GiveUpStartUpStep("user_register", bound);
                break;
            }
        }
        // On the second pass the flag is still set from the first refusal. Left so, it would end
        // the next wait at once and count the new player as rejected too.
        S()._credentialsRejected = false;
        UserAuth();
        LogIf(S()._logsEnabled, "[APIManager][INITIALIZING] Authing user " + DataManager::Instance->UserId() + "...");
        co_await WaitWhileAtMost([] { return IsConnected() && !S()._playerAuthed && !S()._credentialsRejected; }, bound);
        if (S()._credentialsRejected && !S()._playerAuthed) {
            if (registeredAnew) {
                Log::Error("<color=red>[APIManager][INITIALIZING] The backend rejected the newly registered player too: the game "
                           "plays offline</color>");
                if (IsConnected()) CloseConnection();
                break;
            }
            // The backend no longer knows this player (its store was reset, say): without a new
            // registration every later start-up would be refused the same way.
            registeredAnew = true;
            // Has to come before the next pass, which chooses between registering and going
            // straight to user_auth by the credentials held at that moment.
            SetAsideRejectedCredentials();
            if (IsConnected()) CloseConnection();  // the backend closes after a refusal anyway
            co_await OpenConnection(p_tolerance);
            continue;
        }
        if (!S()._playerAuthed) {
            if (IsConnected()) GiveUpStartUpStep("user_auth", bound);
            break;
        }
        // Reached only after a successful user_auth. The replay deals with its own time-out, so
        // the loop ends here whether or not the player got updated.
        co_await InternalQueueProcessing(bound);
        break;
    }
    LogIf(S()._logsEnabled, Format("<color=green>[APIManager][INITIALIZATION FINISHED] CONNECTED {0} AUTHED {1}</color>", IsConnected(),
                               S()._playerAuthed));
}

// Gives its caller no result: it returns with the connection open or not, and the caller tests
// IsConnected().
Routine APIManager::OpenConnection(float p_tolerance) {
    WebSocketManager::Initialize(p_tolerance, MessageReceivedHandler, WebSocketErrorHandler, WebSocketCloseHandler);
    Log::Info(Format("[APIManager][_internal_initialize_async] Waiting {0} while Status is Connecting {1}", p_tolerance,
                     EnumName(WebSocketManager::Status())));
    // The connection's own timer ends a connect at the tolerance; the bound here is a backstop.
    const float backstop = (p_tolerance > 0 ? p_tolerance : WebSocketManager::MESSAGE_RESPONSE_TOLERANCE_TIME) + 0.5f;
    // With a tolerance of 3 the backstop is 3.5 s; with 0 or less it is
    // MESSAGE_RESPONSE_TOLERANCE_TIME plus 0.5 s. The half second lets the connection's own timer
    // act first.
    co_await WaitWhileAtMost([] { return WebSocketManager::Status() == WebSocketState::Connecting; }, backstop);
    if (WebSocketManager::Status() == WebSocketState::Connecting) GiveUpStartUpStep("opening the connection", backstop);
    LogIf(S()._logsEnabled, Format("[APIManager][INITIALIZING] STATUS {0}", IsConnected()));
    if (!IsConnected()) LogIf(S()._logsEnabled, "<color=blue>[APIManager][INITIALIZING] NOT CONNECTED</color>");
}

// Does not tell why it ended: a condition that turned false and a deadline that passed look the
// same, so callers test the state again afterwards.
Routine APIManager::WaitWhileAtMost(std::function<bool()> p_condition, float p_bound) {
    // Unscaled time keeps the bound real while the game's time is slowed or stopped.
    const double deadline = Time::unscaledTimeAsDouble() + p_bound;
    co_await WaitWhile([condition = std::move(p_condition), deadline] {
        return condition() && Time::unscaledTimeAsDouble() < deadline;
    });
}

void APIManager::GiveUpStartUpStep(const std::string& p_step, float p_bound) {
    // Only unprocessed records are counted, since answered ones stay in the list until the next
    // pruning.
    const std::string line = Format(
        "<color=red>[APIManager][INITIALIZING] No usable answer to {0} within {1} s: the connection is closed and the game "
        "plays offline; {2} queued requests are kept</color>",
        p_step, p_bound, std::count_if(S()._queuedRequests.begin(), S()._queuedRequests.end(), [](const auto& r) { return !r->is_processed; }));
    Log::Warning(line);
    FirebaseManager::CrashlyticsLog(line);
    // Closing also frees the sending routines: they wait while the game is connected and the
    // player not updated, and have no time bound of their own.
    CloseConnection();
}

void APIManager::SetAsideRejectedCredentials() {
    DataManager* data = DataManager::Instance;
    const std::string userId = data ? data->UserId() : std::string();
    // Moved aside before the new registration saves its credentials, which would otherwise take
    // the old file's place.
    const bool kept = SaveLoadManager::SetAsideUnreadableFile(DataManager::PLAYER_CREDENTIALS_FILE_NAME, DataManager::DATA_DIRECTORY);
    const std::string line =
        "<color=red>[APIManager][INITIALIZING] The backend rejected the credentials of player " + userId + ": " +
        (kept ? "the credentials file is set aside, not overwritten" : "there was no credentials file to keep") +
        "; registering a new player</color>";
    Log::Warning(line);
    FirebaseManager::CrashlyticsLog(line);
    // Comes last because it replaces the credentials with empty ones: the user id for the log line
    // had to be read before.
    if (data) data->UpdatePlayerCredentials(PlayerCredentials());
}

void APIManager::RequestFreshReloadOnce(std::int32_t p_refusedId, const std::string& p_why) {
    if (!S()._freshReloadAllowed) {
        Log::Warning(Format("[APIManager][Reload] user_reload {0} {1} again: no further reload is asked for until the next start-up",
                            p_refusedId, p_why));
        return;
    }
    // Spent before the request is made, and spent even when a reload is already waiting in the
    // queue and none is sent. The next start-up gives it back.
    S()._freshReloadAllowed = false;
    Log::Info(Format("[APIManager][Reload] user_reload {0} {1}: asking for a new one", p_refusedId, p_why));
    RequestUserReloadIfItIsNotInTheQueue();
}

void APIManager::RegisterUser() {
    // user_register and user_auth carry the id -1 and never enter the queue: they belong to one
    // connection, and the start-up builds them anew when it needs them.
    const WssRequest request("user_register", -1,
                             {{"platform", DeviceInfo::OperatingSystem()},
                              {"device_id", DeviceInfo::UniqueDeviceId()},
                              {"language", DeviceInfo::SystemLanguage()},
                              {"app_version", DeviceInfo::AppVersion()}});
    WebSocketManager::Send(request.RequestMessage, 0);
}

void APIManager::RegisterNewUserCallback(const Json& p_answer) {
    JsonRecordReader reader(p_answer);
    const std::string userId = reader.String("user_id");
    const std::string accessToken = reader.String("access_token");
    if (S()._logsEnabled) {
        Json shown = p_answer;
        // The token is blanked in a copy made for the log; the credentials saved below come from
        // the untouched answer.
        if (shown.is_object() && shown.contains("access_token")) shown["access_token"] = "";
        Log::Info("[APIManager] response_text " + DumpJson(shown));
        Log::Info("[APIManager] user_id: " + userId);
    }
    if (!reader.Ok() || userId.empty() || accessToken.empty()) return;
    if (!DataManager::Instance) {
        Log::Error("[APIManager][RegisterNewUserCallback] No DataManager: the new credentials cannot be kept");
        return;
    }
    DataManager::Instance->SavePlayerCredentials(userId, accessToken);
    S()._newUserRegistered = true;
}

void APIManager::UserAuth() {
    DataManager* data = DataManager::Instance;
    // Without a DataManager both credentials go out as empty text. The reply ends the start-up's
    // wait either through UserAuthCallback or, as authentication_failure, through ErrorCallback.
    const WssRequest request("user_auth", -1,
                             {{"user_id", data ? data->UserId() : std::string()},
                              {"access_token", data ? data->AccessToken() : std::string()},
                              {"app_version", DeviceInfo::AppVersion()}});
    WebSocketManager::Send(request.RequestMessage, 0);
}

void APIManager::UserAuthCallback(const Json& p_answer) {
    S()._playerAuthed = true;
    S()._apiError = E_APIError::none;
    // A missing key, a value that is not an integer and an answer that is not an object all give
    // no value, so an odd field cannot make a successful authentication throw.
    const auto number = [&p_answer](const char* key) -> std::optional<long long> {
        if (!p_answer.is_object()) return std::nullopt;
        const auto found = p_answer.find(key);
        if (found == p_answer.end() || !found->is_number_integer()) return std::nullopt;
        return found->get<long long>();
    };
    // An empty optional never equals 1, so a missing update_available gives None just as 0 or 2
    // does; only 1 gives NotForced.
    S()._updateType = number("update_available") == 1 ? E_UpdateType::NotForced : E_UpdateType::None;
    if (const auto cmp = number("cmp")) Log::Info(Format("[Usercentrics] cmp value in user_auth not null: {0}", *cmp));
}

void APIManager::UserReload() {
    const std::int32_t id = RequestId::Id();
    const WssRequest request("user_reload", id);
    // Queued and saved before it is sent: if the connection drops before the answer, the next
    // replay sends it again.
    EnqueueRequest(request.QueueRecord());
    Log::Info(Format("[APIManager][UserReload][Send] {0} {1}", id, request.Request));
    WebSocketManager::Send(request.RequestMessage, 0);
}

void APIManager::UserReloadCallback(const Json& p_answer) {
    JsonRecordReader reader(p_answer);
    FirebaseManager::CrashlyticsCustomKey("player_location", reader.String("country"));
    const std::string response = JsonRecordReader(p_answer).String("response");
    ForEachModule([&](APIModule& module) {
        // Every module with a receiver gets a reload, while the dispatcher hands other answers to
        // the first match only.
        if (module.HasReceiver(response)) module.SetResponse(p_answer);
    });
    // Set after the modules have received the answer: the waiting senders and the start-up go on
    // only once the flag is true, and by then the player's data has been handed out.
    S().playerUpdated = true;
    Log::Info(Format("[APIManager] PlayerUpdated {0}", S().playerUpdated));
}

void APIManager::ErrorCallback(const Json& p_answer, const std::string& p_requestName) {
    const Json* member = nullptr;
    if (p_answer.is_object()) {
        if (const auto found = p_answer.find("error"); found != p_answer.end()) member = &*found;
    }
    const std::string errorJson = member ? DumpJson(*member) : std::string();
    // The name lookup needs the bare text, while errorJson keeps the JSON quotes for the logs. An
    // error member that is not a string is kept as its JSON, and a missing one gives empty text
    // for both.
    const std::string errorText = member && member->is_string() ? member->get<std::string>() : errorJson;
    LogIf(S()._logsEnabled, Format("<color=red>[APIManager] error: {0}</color>", errorJson));
    FirebaseManager::CrashlyticsLog(Format("[APIManager][ErrorCallback] error {0}", errorJson));

    // Serves the log lines only; 0 stands for an answer without a readable id.
    const std::int32_t id = ReadRequestId(p_answer).value_or(0);
    // A reload the backend refuses is not asked for again and again: that would loop with it.
    auto requestReload = [&p_requestName, id] {
        if (p_requestName == "user_reload") {
            RequestFreshReloadOnce(id, "was refused");
        } else {
            RequestUserReloadIfItIsNotInTheQueue();
        }
    };
    // A name the enum does not know ends up like a value that is not a string: it is reported as
    // an exception, a reload is requested, and _apiError keeps its former value.
    const std::optional<E_APIError> error = member && member->is_string() ? APIErrorFromName(errorText) : std::nullopt;
    if (!error) {
        LogIf(S()._logsEnabled, Format("<color=red>[APIManager][UNHANDLED API ERROR]{0}</color>", errorJson));
        FirebaseManager::CrashlyticsLogException(std::runtime_error(errorText));
        requestReload();
        return;
    }
    LogIf(S()._logsEnabled, Format("<color=red>[APIManager][API ERROR] {0}</color>", EnumName(*error)));
    S()._apiError = *error;
    if (*error == E_APIError::app_needs_update) {
        // Stays until the next start-up resets it or a successful user_auth sets the type again.
        S()._updateType = E_UpdateType::Forced;
    } else if (*error == E_APIError::request_not_found) {
        OnSoftErrorReceivedEvent.Raise(E_APIError::request_not_found);
        if (p_requestName != "club_help") requestReload();
    } else if (*error == E_APIError::authentication_failure && p_requestName.empty() && ReadRequestId(p_answer) == -1) {
        // The answer to the start-up's user_auth (the only request with id -1 that can fail so).
        S()._credentialsRejected = true;
    } else if (*error == E_APIError::request_expired) {
        // The dispatcher has marked the record processed: it leaves the queue, the rest goes on.
        Log::Warning(Format("[APIManager][ErrorCallback] Request {0} {1} waited longer than the backend accepts: it is dropped "
                            "from the queue",
                            id, p_requestName));
        // While the player is not updated, the start-up is waiting for a reload's answer; without
        // a new one it would run to its bound and close the connection. Once the player is
        // updated, an expired reload needs no successor.
        if (p_requestName == "user_reload" && !S().playerUpdated) RequestFreshReloadOnce(id, "had expired");
    }
}

void APIManager::WebSocketErrorHandler(const std::string& p_reason) {
    LogIf(S()._logsEnabled, "<color=red>[APIManager][WenSocketError] Reason " + p_reason + "</color>");
    ClosedConnectionActions();
}

void APIManager::WebSocketCloseHandler(std::uint16_t p_code, const std::string& p_message) {
    LogIf(S()._logsEnabled, "<color=red>[APIManager][WebSoketClosed] Code " + ToText(p_code) + " Message " + p_message + "</color>");
    ClosedConnectionActions();
}

void APIManager::ClosedConnectionActions() {
    ForEachModule([](APIModule& module) { module.ClearImmediateReceivers(); });
    // A connectivity check still waiting loses its receiver here without a call. The request queue
    // is left untouched.
    S()._customInternetCheckeCallback = nullptr;
    S()._playerAuthed = false;
    S().playerUpdated = false;
    // Raised after the session flags are cleared and before _apiError is, so a handler already
    // sees the player as not authenticated but can still read the last error.
    OnGameGotDisconnected.Raise();
    S()._apiError = E_APIError::none;
    Log::Info(Format("[APIManager] PlayerUpdated {0}", S().playerUpdated));
}

void APIManager::CloseConnection() { WebSocketManager::CloseManuallySocketConnection(); }
