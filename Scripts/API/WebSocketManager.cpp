/*
 * Runs the single backend connection of a runtime context, with client, callbacks and timer held
 * in one shared State. Initialize stores the callbacks, replaces the client and connects; Update
 * then lets the client dispatch its events to the subscribed handlers. Connecting and sending each
 * start the tolerance timer, and an open, a message or an error stops it. If it runs out, the
 * connection is closed and the time-out callback of the last send runs. Awake has to come first,
 * because the timer is started with the instance it stores, and Send needs the client made by
 * Initialize.
 */
#include "Scripts/API/WebSocketManager.h"

#include <cstdlib>

#include "FirebaseFiles/FirebaseManager.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Text.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Platform/Runtime/Routines.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Platform/Runtime/RuntimeContext.h"
#include "Scripts/API/AccessTokenRedaction.h"

using namespace Platform;

WebSocketManager::State& WebSocketManager::S() { return Platform::RuntimeContext::Current().Get<State>(); }

namespace {
// DECANT_BACKEND_URL in the environment points a run at another backend than the built-in one.
std::string BackendUrl() {
    const char* url = std::getenv("DECANT_BACKEND_URL");
    // An empty variable counts as unset.
    return url && *url ? std::string(url) : std::string(BuildSettings::kBackendUrl);
}
}  // namespace

// Read during static initialization, so changing the environment variable later has no effect
// here.
std::string WebSocketManager::LIVE_WSS_SERVER = BackendUrl();
std::string WebSocketManager::DEV_WSS_SERVER = BuildSettings::kBackendUrl;
std::string WebSocketManager::CA_FILE = BuildSettings::kBackendCaFile;

// Handler ids on the current client, so each handler is subscribed exactly once.
struct WebSocketManager::Subscriptions {
    // Not owned. The ids below mean something only on this client, so Unsubscribe compares it with
    // the current one before using them.
    WebSocketClient* client = nullptr;
    std::uint64_t open = 0, message = 0, closed = 0, dummyError = 0, error = 0;
};

WebSocketManager::Subscriptions& WebSocketManager::subscriptions() {
    return Platform::ContextValue<struct WebSocketManagerSubscriptions, Subscriptions>();
}

void WebSocketManager::Awake() {
    // A later object takes over the instance; when the earlier one is destroyed, OnDestroy returns
    // early and leaves the shared connection alone.
    S()._instance = this;
    S()._logsEnabled = logsEnabled;
}

void WebSocketManager::Update() {
    if (S()._webSocket) S()._webSocket->DispatchEvents();
}

void WebSocketManager::OnDestroy() {
    // The connection and its timer belong to the object: it goes quietly, reporting nothing, and
    // tells the backend it is going away (1001); the network's shutdown bounds that handshake.
    if (S()._instance != this) return;
    StopToleranceTimer();
    // Handlers go before the close, so closing cannot reach the closed callback.
    Unsubscribe();
    if (S()._webSocket && (S()._webSocket->IsOpen() || S()._webSocket->State() == WebSocketState::Connecting)) {
        Log::Info("[WebSocketManager][OnDestroy] Closing the connection to " + S()._webSocket->url() + ": going away (1001)");
        S()._webSocket->Close(GOING_AWAY_CLOSE_CODE, "client going away");
    }
    S()._webSocket.reset();
    S()._timeOutCallback = nullptr;
    S()._externalMessageReceiver = nullptr;
    S()._externalWebSocketErrorCallback = nullptr;
    S()._externalWebSocketClosedCallback = nullptr;
    S()._instance = nullptr;
}

void WebSocketManager::Initialize(float p_tolerance, ResponseReceiver p_messageReceiver, WebSocketErrorDelegate p_errorCallback,
                                  WebSocketClosedDelegate p_closedCallback) {
    // Stored before the old connection is closed, so the close below reports to the new closed
    // callback, not the previous one.
    S()._externalMessageReceiver = std::move(p_messageReceiver);
    S()._externalWebSocketErrorCallback = std::move(p_errorCallback);
    S()._externalWebSocketClosedCallback = std::move(p_closedCallback);

    if (S()._webSocket) {
        if (S()._webSocket->IsOpen()) {
            Log::Info("[WSS] Web Socket is not null and is open. We close it");
            CloseManuallySocketConnection();
        }
        // Covers a client that is still connecting or already closed, which the branch above
        // passes over. After a manual close there is nothing left to do here.
        Unsubscribe();
        S()._webSocket.reset();
    }

    WebSocketClientOptions options;
    options.caFile = CA_FILE;
    S()._webSocket = std::make_unique<WebSocketClient>(LIVE_WSS_SERVER, options);
    // Subscribed before Connect, so that no event of the attempt goes unheard.
    Subscribe(*S()._webSocket);
    if (S()._logsEnabled) Log::Info("<color=purple>[WebSocketManager] Connecting to " + LIVE_WSS_SERVER + "...</color>");
    S()._webSocket->Connect();
    // A callback left from an earlier send must not run for this attempt; if connecting takes too
    // long, the closed callback reports it.
    S()._timeOutCallback = nullptr;
    StartToleranceTimer(p_tolerance);
}

void WebSocketManager::Send(const std::string& p_message, float p_tolerance, std::function<void()> p_timeOutCallback) {
    // Only the log lines use the redacted copy; the message itself is sent unchanged.
    const std::string logged = RedactAccessToken(p_message);
    FirebaseManager::CrashlyticsLog("[WebSocketManager][SEND] " + logged);
    if (S()._logsEnabled) Log::Info(Format("<color=navy>[WebSocketManager][SEND] {0} ToleranceTime {1}</color>", logged, p_tolerance));
    // On this path the time-out callback is neither stored nor called, and no timer starts.
    if (!S()._webSocket) {
        Log::Error("[WebSocketManager][SEND] There is no connection: the message was not sent");
        return;
    }
    // There is one slot and one timer: a second send before the answer replaces the first one's
    // callback and starts the wait again.
    S()._timeOutCallback = std::move(p_timeOutCallback);
    if (!S()._webSocket->Send(p_message)) {
        // The connection ended on the network thread and its report is on the way; the timer
        // below still ends the exchange.
        Log::Warning("[WebSocketManager][SEND] The connection is not open: the message was not sent");
    }
    onServerCallSent.Raise();
    StartToleranceTimer(p_tolerance);
}

// Reports first and closes afterwards, so the callback runs while the client still exists.
// WebSocket close codes start at 1000, so code 0 tells the callback that this side closed.
void WebSocketManager::CloseManuallySocketConnection() {
    if (S()._externalWebSocketClosedCallback) {
        // A copy: the callback may replace the stored one.
        const WebSocketClosedDelegate closed = S()._externalWebSocketClosedCallback;
        closed(0, "[Client closed socket]");
    }
    if (S()._webSocket) {
        // Without this, the client's own close event could report the same close a second time.
        Unsubscribe();
        S()._webSocket->Close();
    }
    S()._webSocket.reset();
    Log::Info(Format("<color=red>[CloseManuallySocketConnection] {0}</color>", IsOpen()));
}

bool WebSocketManager::IsOpen() { return S()._webSocket && S()._webSocket->IsOpen(); }

// Unknown means that there is no client at all.
WebSocketState WebSocketManager::Status() { return S()._webSocket ? S()._webSocket->State() : WebSocketState::Unknown; }

bool WebSocketManager::IsToleranceTimerRunning() { return Routines::IsRunning(S()._responseTolerance); }

void WebSocketManager::StartToleranceTimer(float p_tolerance) {
    // Ends the previous wait, so an older timer cannot close the connection during a newer
    // exchange.
    StopToleranceTimer();
    S()._responseTolerance = Routines::Start(C_ResponseToleranceTime(p_tolerance), S()._instance);
}

void WebSocketManager::StopToleranceTimer() {
    // Zero stands for no timer.
    if (S()._responseTolerance != 0) Routines::Stop(S()._responseTolerance);
    S()._responseTolerance = 0;
}

Routine WebSocketManager::C_ResponseToleranceTime(float p_tolerance) {
    // Zero or a negative tolerance selects the default: 2.5 waits 2.5 seconds, 0 waits
    // MESSAGE_RESPONSE_TOLERANCE_TIME.
    const float wait = p_tolerance > 0 ? p_tolerance : MESSAGE_RESPONSE_TOLERANCE_TIME;
    Log::Info(Format("[WebSocketManager][C_ResponseToleranceTime] We wait {0} because {1}", wait, p_tolerance));
    co_await WaitForSeconds(wait);
    if (S()._logsEnabled) Log::Info("<color=red>[ConnectionManager][CONNECTION CLOSED][RESPONSE TIME OUT]</color>");
    // This call does not stop the tolerance timer; doing so would end this routine before it
    // reaches the time-out callback. The closed callback therefore hears of a time-out first.
    CloseManuallySocketConnection();
    while (IsOpen()) {
        if (S()._logsEnabled) Log::Info("<color=red>[ConnectionManager][CONNECTION CLOSED] Waiting until socket is completely closed....</color>");
        co_await NextFrame();
    }
    if (S()._timeOutCallback) {
        if (S()._logsEnabled) Log::Info("<color=red>[ConnectionManager][[NoInternetCallback]][Time Out Callback not null]</color>");
        // Taken before the call, so that a send made by the callback keeps its own time-out.
        const std::function<void()> callback = std::move(S()._timeOutCallback);
        S()._timeOutCallback = nullptr;
        callback();
    }
}

void WebSocketManager::Subscribe(WebSocketClient& p_client) {
    Unsubscribe();
    Subscriptions& s = subscriptions();
    s.client = &p_client;
    const WebSocketClient* reporter = &p_client;
    s.open = p_client.OnOpen().AddForever([] { OnWebSocketOpen(); });
    s.message = p_client.OnMessage().AddForever([](const std::string& m) { OnWebSocketMessage(m); });
    s.closed = p_client.OnClose().AddForever([](std::uint16_t c, const std::string& m) { OnWebSocketClosed(c, m); });
    // Both handlers listen to the same event: this one only logs, while the next also stops the
    // timer and runs the callbacks.
    s.dummyError = p_client.OnError().AddForever([reporter](const std::string& r) { Dummy_OnWebSocketError(reporter, r); });
    s.error = p_client.OnError().AddForever([reporter](const std::string& r) { OnWebSocketError(reporter, r); });
}

void WebSocketManager::Unsubscribe() {
    Subscriptions& s = subscriptions();
    // The recorded client may already be destroyed. Unless it is the current one, the record is
    // cleared without touching the pointer.
    if (!s.client || s.client != S()._webSocket.get()) {
        s = Subscriptions();
        return;
    }
    s.client->OnOpen().Remove(s.open);
    s.client->OnMessage().Remove(s.message);
    s.client->OnClose().Remove(s.closed);
    s.client->OnError().Remove(s.dummyError);
    s.client->OnError().Remove(s.error);
    s = Subscriptions();
}

void WebSocketManager::OnWebSocketOpen() {
    if (S()._logsEnabled) Log::Info(Format(LOG_FORMAT_OPEN, "[WEB SOCKET OPEN]"));
    // Ends the wait that Initialize began; from here each send starts its own.
    StopToleranceTimer();
}

void WebSocketManager::OnWebSocketMessage(const std::string& p_message) {
    if (S()._logsEnabled) Log::Info(Format(LOG_FORMAT_MESSAGE, "[MESSAGE RECEIVED] message: " + RedactAccessToken(p_message)));
    StopToleranceTimer();
    // Any message ends the wait, whichever request it answers. Cleared before the receiver runs,
    // so a send made by the receiver keeps its own callback.
    S()._timeOutCallback = nullptr;
    if (S()._externalMessageReceiver) {
        // A copy, because the receiver may call Initialize, which would replace the stored
        // function while it is running.
        const ResponseReceiver receiver = S()._externalMessageReceiver;
        receiver(p_message);
    }
}

void WebSocketManager::OnWebSocketClosed(std::uint16_t p_code, const std::string& p_message) {
    if (S()._logsEnabled) {
        Log::Info(Format(LOG_FORMAT_CLOSE_ERROR, "[WEB SOCKET CLOSED] code: " + ToText(p_code) + " | message: " + p_message));
    }
    // The timer and time-out callback are left as they are, so a send still waiting for its answer
    // ends through the timer.
    if (S()._externalWebSocketClosedCallback) {
        const WebSocketClosedDelegate closed = S()._externalWebSocketClosedCallback;
        closed(p_code, p_message);
    }
}

void WebSocketManager::Dummy_OnWebSocketError(const WebSocketClient* p_webSocket, const std::string& p_reason) {
    // The address is compared before it is used: a client that has been replaced fails the
    // comparison and counts as not open.
    const bool reporterOpen = p_webSocket && p_webSocket == S()._webSocket.get() && p_webSocket->IsOpen();
    if (S()._logsEnabled) Log::Info(Format(LOG_FORMAT_SOFT_ERROR, Format("[WEB SOCKET ERROR] Open? {0} => p_reason: {1}", reporterOpen, p_reason)));
}

void WebSocketManager::OnWebSocketError(const WebSocketClient* p_webSocket, const std::string& p_reason) {
    const bool reporterOpen = p_webSocket && p_webSocket == S()._webSocket.get() && p_webSocket->IsOpen();
    if (S()._logsEnabled) {
        Log::Info(Format(LOG_FORMAT_SOFT_ERROR,
                         Format("[WEBSOCKETERROR] Open p_webSocket? {0} Open webSocket{1} Status webSocket {2} => p_reason: {3}",
                                reporterOpen, IsOpen(), EnumName(Status()), p_reason)));
    }
    // Stopped first, so the timer cannot close the connection or run the time-out callback after
    // the error has been handled.
    StopToleranceTimer();
    if (S()._timeOutCallback) {
        if (S()._logsEnabled) Log::Info("[WebSocketManager][OnWebSocketError] _timeOutCallback is not null, we execute it");
        const std::function<void()> callback = std::move(S()._timeOutCallback);
        S()._timeOutCallback = nullptr;
        callback();
    }
    // Read after the time-out callback has returned, so if that call stored a new error callback,
    // the new one gets the reason.
    if (S()._externalWebSocketErrorCallback) {
        const WebSocketErrorDelegate error = S()._externalWebSocketErrorCallback;
        error(p_reason);
    }
}
