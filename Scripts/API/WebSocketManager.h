// The game's one connection to its backend: a secure WebSocket carrying text messages.
//
// Opens the connection, sends text, hands every received text to one receiver and reports closes
// and errors to two more callbacks, all three given when the connection is opened. After opening
// and after every send one response tolerance timer runs: if no message (or, when opening, no open)
// arrives before it ends, the manager closes the connection itself and calls the sender's time-out
// callback. There is no reconnection here; the API manager opens a new connection when it needs one.
//
// A component on the API manager's object; its update hands the client's events over to the main
// thread. All state lives in the runtime context: there is at most one connection at a time. No log line of this
// class carries an access token's value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Core/Event.h"
#include "Platform/Net/WebSocketClient.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Routine.h"

class WebSocketManager : public Platform::Component {
public:
    using ResponseReceiver = std::function<void(const std::string&)>;
    using WebSocketErrorDelegate = std::function<void(const std::string&)>;
    using WebSocketClosedDelegate = std::function<void(std::uint16_t, const std::string&)>;
    using WebSocketManagerAction = Platform::Event<>;

    // The backend's URL (wss; DECANT_BACKEND_URL in the environment overrides the build setting)
    // and the CA file trusted beside the system store; replaceable before a connection opens.
    static std::string LIVE_WSS_SERVER;
    static std::string DEV_WSS_SERVER;
    static std::string CA_FILE;
    static constexpr float MESSAGE_RESPONSE_TOLERANCE_TIME = 3.0f;
    // The close code sent when the manager goes with its object (the game quits).
    static constexpr std::uint16_t GOING_AWAY_CLOSE_CODE = 1001;
    static constexpr const char* LOG_FORMAT_OPEN = "<color=green>[WSS] {0}</color>";
    static constexpr const char* LOG_FORMAT_MESSAGE = "[WSS] {0}";
    static constexpr const char* LOG_FORMAT_SOFT_ERROR = "<color=red>[WSS] {0}</color>";
    static constexpr const char* LOG_FORMAT_CLOSE_ERROR = "<color=red>[WSS] {0}</color>";

    // Scene data, copied into the context-wide switch when the object is created.
    bool logsEnabled = true;

    static inline WebSocketManagerAction onServerCallSent;

    static void Initialize(float p_tolerance, ResponseReceiver p_messageReceiver, WebSocketErrorDelegate p_errorCallback,
                           WebSocketClosedDelegate p_closedCallback);
    // Sends one text while the connection is open and restarts the tolerance timer. Without a
    // connection it logs an error and does nothing.
    static void Send(const std::string& p_message, float p_tolerance, std::function<void()> p_timeOutCallback = {});
    static void CloseManuallySocketConnection();
    static bool IsOpen();
    // The client's state; Unknown without a connection object.
    static Platform::WebSocketState Status();

    // The current connection object, or null.
    static Platform::WebSocketClient* webSocket() { return S()._webSocket.get(); }
    static bool IsToleranceTimerRunning();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Kept in the runtime context: a fresh application or test starts from these values.
    struct State {
        WebSocketManager* _instance = nullptr;
        std::unique_ptr<Platform::WebSocketClient> _webSocket{};
        ResponseReceiver _externalMessageReceiver{};
        WebSocketErrorDelegate _externalWebSocketErrorCallback{};
        WebSocketClosedDelegate _externalWebSocketClosedCallback{};
        Platform::RoutineId _responseTolerance = 0;
        std::function<void()> _timeOutCallback{};
        bool _logsEnabled = true;
    };
    static State& S();
    static Platform::Routine C_ResponseToleranceTime(float p_tolerance);
    static void StartToleranceTimer(float p_tolerance);
    static void StopToleranceTimer();
    static void Subscribe(Platform::WebSocketClient& p_client);
    static void Unsubscribe();

    static void OnWebSocketOpen();
    static void OnWebSocketMessage(const std::string& p_message);
    static void OnWebSocketClosed(std::uint16_t p_code, const std::string& p_message);
    static void Dummy_OnWebSocketError(const Platform::WebSocketClient* p_webSocket, const std::string& p_reason);
    static void OnWebSocketError(const Platform::WebSocketClient* p_webSocket, const std::string& p_reason);


    struct Subscriptions;
    static Subscriptions& subscriptions();
};
