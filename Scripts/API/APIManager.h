// The game's backend coordinator. One class in two sources:
//  - APIManager.cpp: the connection life: start-up, registering a new player or authenticating a
//    known one, reloading the player, error answers, and the reset when the connection is lost;
//  - APIManagerQueue.cpp: the offline request queue ("requests_queue.drux" in "Requests", holding the
//    requests not yet answered, rewritten whole at every change and replayed in id order after every
//    authentication), the dispatcher of
//    received messages by their "response" name, the two sending services of feature modules and the
//    connectivity check.
//
// A component on the boot scene's long-lived object, beside its WebSocketManager; all state except
// logsEnabled lives in the runtime context, so a fresh application starts anew (forceOffline, a
// run option set before the application exists, is the one process-wide switch). Routines run on
// the main thread's scheduler, owned by the instance.
// Every wait of a start-up for an answer is bounded by its tolerance; past it the connection is
// closed and the game plays offline, the queue kept.
// No log line carries the access token.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/Json.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Routine.h"
#include "Scripts/API/APIModule.h"
#include "Scripts/API/ConnectionStatus.h"
#include "Scripts/API/QueueRequestsContainer.h"
#include "Scripts/API/WebSocketManager.h"
#include "Scripts/API/WssRequest.h"

class APIManager : public Platform::Component {
public:
    using APISoftErrorEvent = Platform::Event<E_APIError>;
    using ConnectionStatusEvent = Platform::Event<>;

    static constexpr const char* QUEUE_FILE_NAME = "requests_queue.drux";
    static constexpr const char* QUEUE_DIRECTORY = "Requests";

    static inline Platform::ContextInstance<APIManager> Instance;
    Platform::Handle<WebSocketManager> webSocketManager;
    // Scene data, copied into the context-wide switch when the object starts.
    bool logsEnabled = true;

    // Set before the boot to play without a backend: start-ups then end at once, not connected.
    static inline bool forceOffline = false;

    static APISoftErrorEvent OnSoftErrorReceivedEvent;
    static ConnectionStatusEvent OnGameGotConnected;
    static ConnectionStatusEvent OnGameGotDisconnected;

    static bool IsConnected() { return WebSocketManager::IsOpen(); }
    static bool NewUserRegistered() { return S()._newUserRegistered; }
    static bool PlayerAuthed() { return S()._playerAuthed; }
    static bool PlayerUpdated() { return S().playerUpdated; }
    static E_UpdateType UpdateType() { return S()._updateType; }
    static E_APIError APIError() { return S()._apiError; }

    // --- start-up and authentication ---
    // Runs the start-up (one at a time: a caller while one runs waits for that one), then calls
    // the callback with the status of that moment.
    static Platform::Routine InitializeAsync(APIConnectionDelegate p_delegate, float p_customInitializeToleranceTime);
    static void RegisterUser();
    static void UserAuth();
    static void UserReload();
    static void RegisterNewUserCallback(const Platform::Json& p_answer);
    static void UserAuthCallback(const Platform::Json& p_answer);
    static void UserReloadCallback(const Platform::Json& p_answer);
    static void ErrorCallback(const Platform::Json& p_answer, const std::string& p_requestName);
    static void WebSocketErrorHandler(const std::string& p_reason);
    static void WebSocketCloseHandler(std::uint16_t p_code, const std::string& p_message);
    static void ClosedConnectionActions();
    static void CloseConnection();

    // --- queue and dispatch ---
    static Platform::Routine LoadQueue();
    static void SaveQueue();
    static void DeleteQueue();
    static void EnqueueRequest(const RequestQueueRecord& p_record);
    // Marks the first record of the id processed and saves; its request name, or "" when none.
    static std::string DequeueRequest(std::int32_t p_requestId);
    static void RequestUserReloadIfItIsNotInTheQueue();
    // The replay; its wait for the player's reload lasts at most p_bound seconds, after which the
    // connection is closed and the records stay queued.
    static Platform::Routine InternalQueueProcessing(float p_bound = WebSocketManager::MESSAGE_RESPONSE_TOLERANCE_TIME);
    static void MessageReceivedHandler(const std::string& p_message);
    static void QueueRequestAndSend(const std::string& p_request, const std::optional<RequestParameters>& p_parameters = std::nullopt,
                                    const std::optional<WssRequest>& p_prepared = std::nullopt);
    static void InternetRequiredRequestAndSend(const std::string& p_request, const std::optional<RequestParameters>& p_parameters,
                                               const std::optional<WssRequest>& p_prepared, float p_tolerance,
                                               std::function<void()> p_noInternetCallback, bool p_showPopUp);
    static void InternetRequiredNoInternetCallback(const std::function<void()>& p_noInternetCallback, bool p_showPopUp);
    static void InternetChecker(APIResponseReceiver p_connectedCallback, std::function<void()> p_notConnectedCallback,
                                bool p_showPopUp, bool p_disableInteraction, float p_waitingTime);
    static void InternetCheckerCallback(const Platform::Json& p_answer);

    // Feature modules, in registration order (none exist in the game yet).
    static void RegisterModule(APIModule& p_module);
    static const RequestQueueList& QueuedRequests() { return S()._queuedRequests; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Kept in the runtime context: a fresh application or test starts from these values.
    struct State {
        bool _logsEnabled = true;
        bool _playerAuthed = false;
        bool playerUpdated = false;
        bool _newUserRegistered = false;
        bool _credentialsRejected = false;
        bool _freshReloadAllowed = true;
        E_UpdateType _updateType = E_UpdateType::None;
        E_APIError _apiError = E_APIError::none;
        Platform::RoutineId _initializeHandle = 0;
        RequestQueueList _queuedRequests{};
        APIResponseReceiver _customInternetCheckeCallback{};
        std::vector<Platform::Handle<APIModule>> _internalApiModules{};
    };
    static State& S();
    static Platform::Routine _internal_initialize_async(float p_tolerance);
    static Platform::Routine OpenConnection(float p_tolerance);
    // Polls once per frame while the condition holds, for at most p_bound seconds of unscaled time.
    static Platform::Routine WaitWhileAtMost(std::function<bool()> p_condition, float p_bound);
    // A start-up step got no useful answer within its bound: the connection is closed and the game
    // goes on offline; what is queued stays queued.
    static void GiveUpStartUpStep(const std::string& p_step, float p_bound);
    static void SetAsideRejectedCredentials();
    // A fresh user_reload after the backend skipped or refused one: at most one per start-up, so a
    // backend that never carries a reload out cannot make the game ask in a loop.
    static void RequestFreshReloadOnce(std::int32_t p_refusedId, const std::string& p_why);
    static std::optional<std::int32_t> ReadRequestId(const Platform::Json& p_answer);
    static Platform::Routine QueueRequestAndSendAsync(WssRequest p_request);
    static Platform::Routine InternetRequiredRequestAndSendAsync(std::string p_request, std::optional<RequestParameters> p_parameters,
                                                                 std::optional<WssRequest> p_prepared, float p_tolerance,
                                                                 std::function<void()> p_noInternetCallback, bool p_showPopUp);
    static Platform::RoutineId StartOwned(Platform::Routine p_routine);
    static void PruneAndSortQueue();
    static void ForEachModule(const std::function<void(APIModule&)>& p_action);

    // The backend answered the start-up's user_auth with authentication_failure.
};
