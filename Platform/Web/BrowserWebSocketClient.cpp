// The WebSocket client of Platform/Net/WebSocketClient.h over the browser's own WebSocket
// (emscripten/websocket.h). The browser does the TLS and checks the certificate against its own
// trust store, so the options' CA file is not used here. The socket lives on the main thread: its
// callbacks run there between frames, queue the events, and DispatchEvents() delivers them, as
// the native client's I/O thread does.
#include <emscripten/websocket.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <variant>

#include "Platform/Core/Log.h"
#include "Platform/Net/NetworkThread.h"
#include "Platform/Net/WebSocketClient.h"

namespace Platform {

std::string_view EnumName(WebSocketState state) {
    switch (state) {
        case WebSocketState::Connecting: return "Connecting";
        case WebSocketState::Open: return "Open";
        case WebSocketState::Closing: return "Closing";
        case WebSocketState::Closed: return "Closed";
        case WebSocketState::Unknown: return "Unknown";
    }
    return "Unknown";
}

// The listeners and the state the caller sees. It is held by shared pointer so that DispatchEvents
// can go on using it after a handler has destroyed the client; `alive` tells it that this
// happened.
struct WebSocketClient::Events {
    Event<> opened;
    Event<const std::string&> message;
    Event<std::uint16_t, const std::string&> closed;
    Event<const std::string&> error;
    bool alive = true;
    WebSocketState state = WebSocketState::Closed;
};

namespace {
struct BrowserOpened {};
struct BrowserMessage {
    std::string text;
};
struct BrowserClosed {
    std::uint16_t code;
    std::string reason;
};
struct BrowserError {
    std::string reason;
};
using BrowserEvent = std::variant<BrowserOpened, BrowserMessage, BrowserClosed, BrowserError>;

// Callbacks carry a connection number, never a pointer: a socket may report after its client went.
std::unordered_map<int, WebSocketClient::Connection*>& BrowserConnections() {
    static std::unordered_map<int, WebSocketClient::Connection*> connections;
    return connections;
}
// Numbers only go up, so a late callback from an old socket does not find a newer connection under
// its number.
int g_nextBrowserConnection = 1;
}  // namespace

// Owns one browser socket and the queue of what it reported. `_ended` means the final event is
// already queued: from then on messages and close reports are ignored and Send and Close do
// nothing.
class WebSocketClient::Connection {
public:
    Connection(std::string url, WebSocketClientOptions options)
        : _url(std::move(url)), _options(options), _number(g_nextBrowserConnection++) {
        BrowserConnections()[_number] = this;
    }
    ~Connection() {
        // The number goes first, so a callback that still arrives finds no connection instead of a
        // destroyed one.
        BrowserConnections().erase(_number);
        if (_socket > 0) {
            // A socket that has not ended is closed with 1001 (going away) before its handle is
            // deleted; one that has ended needs only the deletion.
            if (!_ended) emscripten_websocket_close(_socket, 1001, "");
            emscripten_websocket_delete(_socket);
        }
    }

    // Failures here are queued, not thrown or raised at once, so the caller hears of them through
    // OnError at the next DispatchEvents, just like a failure reported by the browser.
    void Start() {
        if (!NetworkThread::Running()) {
            Queue(BrowserError{"no network thread is running"});
            return;
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. It is case-sensitive.
        if (_url.rfind("wss://", 0) != 0) {
            Queue(BrowserError{"only wss:// URLs are supported: " + _url});
            return;
        }
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = _url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        _socket = emscripten_websocket_new(&attributes);
        if (_socket <= 0) {
            Queue(BrowserError{"the browser refused to open a WebSocket to " + _url});
            // The failure codes are zero or negative; storing 0 puts the connection back to "no
            // socket" for Send, Close and the destructor.
            _socket = 0;
            return;
        }
        // The number itself travels in the pointer's bits and is never dereferenced; Find turns it
        // back and looks it up.
        void* number = reinterpret_cast<void*>(static_cast<std::intptr_t>(_number));
        emscripten_websocket_set_onopen_callback(_socket, number, &Connection::OnOpened);
        emscripten_websocket_set_onmessage_callback(_socket, number, &Connection::OnMessage);
        emscripten_websocket_set_onclose_callback(_socket, number, &Connection::OnClosed);
        emscripten_websocket_set_onerror_callback(_socket, number, &Connection::OnError);
    }

    bool Send(const std::string& text) {
        if (_socket <= 0 || _ended) return false;
        // Success means the browser accepted the text for sending, not that the other side
        // received it.
        return emscripten_websocket_send_utf8_text(_socket, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
    }

    // Only starts the closing handshake. `_ended` stays false, so messages still on their way are
    // queued until OnClosed reports the end.
    void Close(std::uint16_t code, const std::string& reason) {
        if (_socket <= 0 || _ended) return;
        emscripten_websocket_close(_socket, code, reason.c_str());
    }

    bool HasEvents() const { return !_queue.empty(); }
    std::size_t EventCount() const { return _queue.size(); }
    // Leaves an empty queue behind, so events that arrive later wait for the next dispatch instead
    // of growing the list being walked.
    std::deque<BrowserEvent> TakeEvents() { return std::exchange(_queue, {}); }

private:
    static Connection* Find(void* p_number) {
        const auto found = BrowserConnections().find(static_cast<int>(reinterpret_cast<std::intptr_t>(p_number)));
        return found == BrowserConnections().end() ? nullptr : found->second;
    }
    static EM_BOOL OnOpened(int, const EmscriptenWebSocketOpenEvent*, void* p_number) {
        if (Connection* connection = Find(p_number)) connection->Queue(BrowserOpened{});
        return EM_TRUE;
    }
    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* p_event, void* p_number) {
        Connection* connection = Find(p_number);
        if (!connection || connection->_ended) return EM_TRUE;
        if (!p_event->isText) {
            Log::Warning("[WebSocket] Dropped a binary message from " + connection->_url);
            return EM_TRUE;
        }
        // Text arrives with its terminating zero counted.
        std::size_t length = p_event->numBytes;
        // For "hello" the browser reports 6 bytes and the length becomes 5. Without this the text
        // would carry a stray zero, and one exactly at the limit would be refused.
        if (length > 0 && p_event->data[length - 1] == 0) --length;
        if (length > connection->_options.maxMessageBytes) {
            connection->Queue(BrowserError{"message too big"});
            // Marked as ended before closing, so the close report that follows is ignored and the
            // listener gets one error, not an error and then a close.
            connection->_ended = true;
            emscripten_websocket_close(connection->_socket, 1009, "message too big");
            return EM_TRUE;
        }
        connection->Queue(BrowserMessage{std::string(reinterpret_cast<const char*>(p_event->data), length)});
        return EM_TRUE;
    }
    static EM_BOOL OnClosed(int, const EmscriptenWebSocketCloseEvent* p_event, void* p_number) {
        Connection* connection = Find(p_number);
        if (!connection || connection->_ended) return EM_TRUE;
        // Set on both paths below, so a connection ends with either an error or a close, never
        // both.
        connection->_ended = true;
        // 1006: the connection failed (refused, TLS, reset); the browser says no more than that.
        if (p_event->code == 1006) {
            connection->Queue(BrowserError{"connection failed (1006)"});
        } else {
            connection->Queue(BrowserClosed{p_event->code, p_event->reason});
        }
        return EM_TRUE;
    }
    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) {
        return EM_TRUE;  // the close event that follows reports it
    }
    void Queue(BrowserEvent event) { _queue.push_back(std::move(event)); }

    std::string _url;
    WebSocketClientOptions _options;
    int _number;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    bool _ended = false;
    std::deque<BrowserEvent> _queue;
};

WebSocketClient::WebSocketClient(std::string url, WebSocketClientOptions options)
    : _url(std::move(url)),
      _events(std::make_shared<Events>()),
      _connection(std::make_shared<Connection>(_url, std::move(options))) {}

// Only marks the events as dead. A DispatchEvents still running further up the stack holds its own
// references and stops before its next event.
WebSocketClient::~WebSocketClient() { _events->alive = false; }

void WebSocketClient::Connect() {
    // A client connects once in its life; later calls do nothing, even after it has closed.
    if (_connectCalled) return;
    _connectCalled = true;
    _events->state = WebSocketState::Connecting;
    // If Start fails, the state stays Connecting until DispatchEvents delivers the queued error
    // and sets Closed.
    _connection->Start();
}

bool WebSocketClient::Send(std::string text) {
    // This is the state as dispatched, not the socket's own: sending is refused until
    // DispatchEvents has delivered the open event, even if the browser has already connected.
    if (_events->state != WebSocketState::Open) return false;
    return _connection->Send(text);
}

void WebSocketClient::Close(std::uint16_t code, std::string reason) {
    if (_events->state != WebSocketState::Connecting && _events->state != WebSocketState::Open) return;
    // Closed follows only when the socket's final event is dispatched. A second call finds Closing
    // and returns, so the first code and reason stand.
    _events->state = WebSocketState::Closing;
    _connection->Close(code, reason);
}

WebSocketState WebSocketClient::State() const { return _events->state; }
bool WebSocketClient::HasPendingEvents() const { return _connection->HasEvents(); }

void WebSocketClient::DispatchEvents() {
    // Local references keep both objects alive if a handler destroys the client in the middle of
    // the loop; from here on no member may be touched.
    const std::shared_ptr<Events> events = _events;
    const std::shared_ptr<Connection> connection = _connection;
    std::deque<BrowserEvent> queue = connection->TakeEvents();
    for (BrowserEvent& event : queue) {
        // Checked before each event, since the handler of the previous one may have destroyed the
        // client. The rest of the batch is then dropped.
        if (!events->alive) return;
        if (std::holds_alternative<BrowserOpened>(event)) {
            // Close() was called before this queued open was delivered: going to Open now would
            // undo the closing and allow sends again.
            if (events->state == WebSocketState::Closing) continue;
            events->state = WebSocketState::Open;
            events->opened.Raise();
        } else if (auto* message = std::get_if<BrowserMessage>(&event)) {
            events->message.Raise(message->text);
        } else if (auto* closed = std::get_if<BrowserClosed>(&event)) {
            // The state changes before the handlers run, so a handler that asks for State()
            // already sees Closed.
            events->state = WebSocketState::Closed;
            events->closed.Raise(closed->code, closed->reason);
        } else if (auto* error = std::get_if<BrowserError>(&event)) {
            events->state = WebSocketState::Closed;
            events->error.Raise(error->reason);
        }
    }
}

Event<>& WebSocketClient::OnOpen() { return _events->opened; }
Event<const std::string&>& WebSocketClient::OnMessage() { return _events->message; }
Event<std::uint16_t, const std::string&>& WebSocketClient::OnClose() { return _events->closed; }
Event<const std::string&>& WebSocketClient::OnError() { return _events->error; }

// The main thread cannot block in a browser: the socket's callbacks run only when it returns.
bool WebSocketClient::WaitForPendingEvents(std::chrono::milliseconds, std::size_t p_count) {
    // The timeout is ignored and the answer is immediate, summed over every connection: queues of
    // 1 and 2 events satisfy a count of 3 but not 4. A count of 0 is treated as 1.
    std::size_t pending = 0;
    for (const auto& [number, connection] : BrowserConnections()) pending += connection->EventCount();
    return pending >= std::max<std::size_t>(p_count, 1);
}

}  // namespace Platform
