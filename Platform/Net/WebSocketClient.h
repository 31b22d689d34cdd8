// A secure WebSocket client (wss only) for text messages.
//
// Implemented features: connect in the background (name resolution, TCP, TLS with peer
// verification, the WebSocket upgrade) on the network thread (NetworkThread.h, which the program
// owns; without one running a connect fails at once with an error); text send (queued,
// written in order); close with a code and reason; the connection state; a limit on the size of a
// received message; four events (opened, message, closed, error) that the I/O thread queues and
// DispatchEvents() delivers on the caller's thread. The owner calls DispatchEvents() from the main
// thread once per frame (a component's update), so handlers never run on the I/O thread.
//
// TLS: the peer's certificate must chain to the system's CA store or to the CA file of the options,
// and must name the URL's host (DNS name or IP address) in its subjectAltName, as browsers require:
// a common name alone is never taken for the host. Anything else ends the connect with an error
// event whose reason says why ("certificate verify failed: ..."). TLS 1.2 or later.
//
// Not implemented: plain ws://, binary messages (received ones are dropped with a warning line),
// compression, proxies, automatic reconnection.
//
// How a connection ends is reported once: a close frame from the peer gives closed (its code and
// reason); a close asked for with Close() gives closed with the code echoed by the peer; any
// failure (connect, TLS, reset, oversize message, timeout) gives error with a reason text.
//
// Lifetime: dropping the client closes the connection in the background with 1001 (going away) and
// delivers nothing more, even events already queued; a handler may drop the client that is
// delivering to it. The network thread's shutdown waits, within its bound, for those closes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Core/Event.h"

namespace Platform {

// The numbers are those callers report and store; Unknown is never a client's state, it is what
// owners report when they have no client at all.
enum class WebSocketState : std::int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3, Unknown = 4 };
std::string_view EnumName(WebSocketState state);

struct WebSocketClientOptions {
    // A PEM file of CA certificates trusted beside the system store; empty for the store alone.
    std::string caFile;
    // A received message above this size ends the connection with an error.
    std::size_t maxMessageBytes = 1024 * 1024;
    // Bounds name resolution, TCP connect and the TLS handshake together, and separately the
    // WebSocket opening and closing handshakes.
    std::chrono::milliseconds handshakeTimeout{10000};
};

class WebSocketClient {
public:
    WebSocketClient(std::string url, WebSocketClientOptions options = {});
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    const std::string& url() const { return _url; }

    // Starts connecting; the outcome arrives as opened or error. Only the first call acts.
    void Connect();
    // Queues one text message. False (and nothing is sent) unless the connection is open.
    bool Send(std::string text);
    // Starts the closing handshake (or abandons a connect in progress); closed follows.
    void Close(std::uint16_t code = 1000, std::string reason = {});

    // Changes on this thread only: Connecting at Connect(), Closing at Close(), and Open or Closed
    // as the opened, closed and error events are delivered.
    WebSocketState State() const;
    bool IsOpen() const { return State() == WebSocketState::Open; }

    // Delivers the queued events in order. Main thread.
    void DispatchEvents();
    bool HasPendingEvents() const;

    Event<>& OnOpen();
    Event<const std::string&>& OnMessage();
    Event<std::uint16_t, const std::string&>& OnClose();
    Event<const std::string&>& OnError();

    // Blocks the calling thread until the clients hold at least p_count undelivered events between
    // them or the time passes; true when they do. For runs on a virtual clock that must let the
    // network catch up.
    static bool WaitForPendingEvents(std::chrono::milliseconds timeout, std::size_t p_count = 1);

    struct Events;   // the four events, shared with DispatchEvents while it runs
    class Connection;  // the I/O side

private:
    std::string _url;
    std::shared_ptr<Events> _events;
    std::shared_ptr<Connection> _connection;
    bool _connectCalled = false;
};

}  // namespace Platform
