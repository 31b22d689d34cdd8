// The one translation unit of the client that includes Beast and OpenSSL (it is slow to compile:
// keep other code out of it).
#include "Platform/Net/WebSocketClient.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "Platform/Core/Log.h"
#include "Platform/Net/NetworkThread.h"
#include "Platform/Net/WebSocketUrl.h"

namespace Platform {
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// The switch has no default, so a compiler can warn when an enumerator is added without a name;
// the last return covers a value outside the enum.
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

// What the client and a running DispatchEvents share. It is held by shared_ptr so that a handler
// may destroy the client while the loop still reads `alive`. The connection does not touch it,
// which is why its fields need no lock.
struct WebSocketClient::Events {
    Event<> opened;
    Event<const std::string&> message;
    Event<std::uint16_t, const std::string&> closed;
    Event<const std::string&> error;
    bool alive = true;  // false once the client is dropped: nothing more is delivered
    // The state as the dispatching thread sees it: it changes as the events are delivered, so a
    // reader never sees "open" before the opened event has run.
    WebSocketState state = WebSocketState::Closed;
};

namespace {

// Upper bound of one read, and so of how far a message can overshoot the size limit before OnRead
// sees it. With a limit of 100000 bytes, a first full piece (65536) passes and a second (131072 in
// the buffer) is refused.
constexpr std::size_t kReadPiece = 64 * 1024;

// Undelivered events of every client, for WaitForPendingEvents. A client's queue and this count
// change under the queue's lock together (queue first, then this one): counted after the lock, an
// event taken in between would leave the count one too high for good, and every later wait would
// end at once.
std::mutex g_pendingMutex;
// Signalled when events are added. Removals need no signal: a smaller total cannot satisfy a
// waiter.
std::condition_variable g_pendingChanged;
std::size_t g_pendingTotal = 0;

void AddPending(std::size_t count) {
    std::lock_guard lock(g_pendingMutex);
    g_pendingTotal += count;
}

void RemovePending(std::size_t count) {
    std::lock_guard lock(g_pendingMutex);
    // The total is unsigned; the min keeps it from wrapping: removing 3 from a total of 2 leaves
    // 0.
    g_pendingTotal -= std::min(count, g_pendingTotal);
}

struct OpenedEvent {};
struct MessageEvent {
    std::string text;
};
struct ClosedEvent {
    std::uint16_t code;
    std::string reason;
};
struct ErrorEvent {
    std::string reason;
};
using QueuedEvent = std::variant<OpenedEvent, MessageEvent, ClosedEvent, ErrorEvent>;

}  // namespace

// The network side of one client. Start, Send and Close run on the caller's thread and post their
// work; the private steps from Resolve on run on the network thread, each starting the next:
// resolve, connect, TLS handshake, upgrade, then a loop of reads. Each asynchronous handler holds
// a shared_ptr to the connection, so it outlives a dropped client until its last handler is gone.
// Results travel back through the locked queue.
class WebSocketClient::Connection : public NetworkThread::Connection,
                                    public std::enable_shared_from_this<WebSocketClient::Connection> {
public:
    // Members are initialised in the order they are declared, so _options and _setupError exist
    // before MakeTlsContext uses them, and _tls before the stream built on it. A set-up error is
    // kept here and reported by Start.
    Connection(std::string url, WebSocketClientOptions options)
        : _network(NetworkThread::CurrentOrStopped()),
          _url(std::move(url)),
          _options(std::move(options)),
          _tls(MakeTlsContext(_options, _setupError)),
          _resolver(NetworkThread::Io(*_network)),
          _ws(NetworkThread::Io(*_network), _tls) {}

    // Events nobody took leave the global count, or later waits would end too early. A tracked
    // connection destroyed before its end still reports it, since the shutdown waits for that
    // report; the exchange keeps it from being sent twice.
    ~Connection() override {
        RemovePending(_queue.size());
        if (_tracked && !_ended.exchange(true)) NetworkThread::Ended(*_network);
    }

    // At the network's shutdown: the program is quitting.
    void GoAway() override { BeginClose(1001, "client going away"); }
    bool Finished() const override { return _ended; }

    // Failures found here go through the queue too, so the error handler runs from DispatchEvents
    // and not inside Connect. The early returns leave _tracked false, so a connection the network
    // thread was not told about does not report an end to it.
    void Start() {
        _state = WebSocketState::Connecting;
        if (!NetworkThread::Accepting(*_network)) {
            _state = WebSocketState::Closed;
            _ended = true;
            const std::string reason = "cannot connect to " + _url + ": no network thread is running";
            Log::Error("[WebSocketClient] " + reason);
            Push(ErrorEvent{reason});
            return;
        }
        std::string error;
        const std::optional<WebSocketUrl> parsed = WebSocketUrl::Parse(_url, &error);
        if (!parsed) {
            // Nothing to connect to: the failure is reported like any other, through the queue.
            _state = WebSocketState::Closed;
            Push(ErrorEvent{error});
            return;
        }
        _target = *parsed;
        if (!_setupError.empty()) {
            _state = WebSocketState::Closed;
            Push(ErrorEvent{"TLS set-up for " + Where() + " failed: " + _setupError});
            return;
        }
        _tracked = true;
        // Tracking takes a weak pointer and does not keep the connection alive; the posted handler
        // below does.
        NetworkThread::Track(*_network, weak_from_this());
        net::post(NetworkThread::Io(*_network), [self = shared_from_this()] { self->Resolve(); });
    }

    // True means the text was handed to the network thread, not that it was written: if a close
    // begins first, the posted step drops it. Texts are queued there and written one at a time,
    // which keeps their order.
    bool Send(std::string text) {
        if (_state != WebSocketState::Open || !NetworkThread::Accepting(*_network)) return false;
        net::post(NetworkThread::Io(*_network), [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->_closeRequested || self->_finished) return;
            self->_outgoing.push_back(std::move(text));
            if (!self->_writing) self->WriteNext();
        });
        return true;
    }

    void Close(std::uint16_t code, std::string reason) {
        const WebSocketState state = _state;
        if (state != WebSocketState::Connecting && state != WebSocketState::Open) return;
        // Set on the caller's thread, ahead of the posted work, so that a repeated Close returns
        // early and the first code and reason stand.
        _state = WebSocketState::Closing;
        // Past the network's shutdown nothing runs any more: the connection was already asked to go.
        if (!NetworkThread::Accepting(*_network)) return;
        net::post(NetworkThread::Io(*_network), [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
            self->BeginClose(code, std::move(reason));
        });
    }

    WebSocketState State() const { return _state; }

    std::deque<QueuedEvent> TakeEvents() {
        std::lock_guard lock(_queueMutex);
        std::deque<QueuedEvent> taken;
        // The swap empties the queue in one short lock, so handlers run without holding it and the
        // network thread can go on pushing.
        taken.swap(_queue);
        RemovePending(taken.size());
        return taken;
    }

    bool HasEvents() const {
        std::lock_guard lock(_queueMutex);
        return !_queue.empty();
    }

    // The client is gone: queue nothing more and close in the background.
    void Abandon() {
        {
            std::lock_guard lock(_queueMutex);
            // Flag and clearing share one lock with the check in Push, so no event can slip in
            // after the queue was emptied.
            _abandoned = true;
            RemovePending(_queue.size());
            _queue.clear();
        }
        Close(1001, "client going away");
    }

private:
    // Runs on the caller's thread during Start and on the network thread afterwards. The
    // notification comes after both locks are released, so a woken waiter does not run straight
    // into them; the count was already changed under its lock, so the wake-up is not missed.
    void Push(QueuedEvent event) {
        {
            std::lock_guard lock(_queueMutex);
            if (_abandoned) return;
            _queue.push_back(std::move(event));
            AddPending(1);
        }
        g_pendingChanged.notify_all();
    }

    // Ends the connection with an error, once.
    void Fail(const std::string& reason) {
        // Fail and FinishClosed share this flag: whichever comes first queues the one final event.
        // Closing the socket makes operations still pending complete with an error, and their
        // later calls to either method end here.
        if (_finished) return;
        _finished = true;
        _state = WebSocketState::Closed;
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
        Push(ErrorEvent{reason});
        MarkEnded();
    }

    // The code is the peer's when the peer closed the connection, and the requested one when the
    // close was asked for on this side.
    void FinishClosed(std::uint16_t code, std::string reason) {
        if (_finished) return;
        _finished = true;
        _state = WebSocketState::Closed;
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
        Push(ClosedEvent{code, std::move(reason)});
        MarkEnded();
    }

    void MarkEnded() {
        // exchange returns the old value, so the first caller sees false and reports the end, and
        // a later one, the destructor included, sees true and does not.
        if (_tracked && !_ended.exchange(true)) NetworkThread::Ended(*_network);
    }

    std::string Where() const { return _target.HostHeader(); }

    // Settings of the context reach a TLS session when it is made, so they are all set here, before
    // the stream exists.
    static ssl::context MakeTlsContext(const WebSocketClientOptions& options, std::string& error) {
        ssl::context tls(ssl::context::tls_client);
        beast::error_code ec;
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
        tls.set_default_verify_paths(ec);
        // Not fatal by itself: a CA file given in the options can still supply the roots.
        if (ec) Log::Warning("[WebSocketClient] The system CA store could not be loaded: " + ec.message());
        if (!options.caFile.empty()) {
            if (std::filesystem::exists(options.caFile)) {
                // Adds to the certificates already loaded instead of replacing them. A file that
                // exists but cannot be read fails the connection in Start, while a missing one is
                // just logged.
                tls.load_verify_file(options.caFile, ec);
                if (ec) error = "the CA file " + options.caFile + " could not be read: " + ec.message();
            } else {
                Log::Warning("[WebSocketClient] The CA file " + options.caFile +
                             " does not exist; only the system CA store is trusted");
            }
        }
        tls.set_verify_mode(ssl::verify_peer);
        return tls;
    }

    // What the session checks of the peer: its certificate must name the host it was reached by,
    // in subjectAltName. OpenSSL would fall back to the subject's common name for a certificate
    // without DNS names; browsers refuse that, and so does the game.
    bool SetUpTlsSession(std::string& error) {
        // Needs the parsed target, so it runs from Resolve rather than the constructor, and it
        // must come before the handshake that uses these settings. The OpenSSL setters called here
        // return 1 on success.
        SSL* handle = _ws.next_layer().native_handle();
        X509_VERIFY_PARAM_set_hostflags(SSL_get0_param(handle), X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
        if (_target.hostIsAddress) {
            // An address is matched against the certificate's IP entries. No server name is sent
            // for it, as that TLS extension carries DNS names.
            if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(handle), _target.host.c_str()) != 1) {
                error = "cannot verify the certificate against the address " + _target.host;
                return false;
            }
        } else {
            // Two separate settings: the first tells the server which name is wanted, so that it
            // can pick the certificate; the second is the name the received certificate is checked
            // against.
            if (SSL_set_tlsext_host_name(handle, _target.host.c_str()) != 1 ||
                SSL_set1_host(handle, _target.host.c_str()) != 1) {
                error = "cannot set the TLS host name " + _target.host;
                return false;
            }
        }
        _ws.next_layer().set_verify_mode(ssl::verify_peer);
        return true;
    }

    void Resolve() {
        // A close may have been requested before this posted step ran; then no lookup is started.
        if (_closeRequested) return FinishClosed(_closeCode, _closeReason);
        std::string error;
        if (!SetUpTlsSession(error)) return Fail("TLS set-up for " + Where() + " failed: " + error);
        // One deadline for the TCP connect and the TLS handshake together, counted from here, so
        // the lookup uses up part of it: with 10 seconds, a lookup of 4 leaves 6 for the two.
        beast::get_lowest_layer(_ws).expires_after(_options.handshakeTimeout);
        _resolver.async_resolve(_target.host, std::to_string(_target.port),
                                [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->OnResolved(ec, std::move(results));
                                });
    }

    void OnResolved(beast::error_code ec, tcp::resolver::results_type results) {
        // Tested before `ec` here and in the following steps: BeginClose cancels the pending
        // operation, which then arrives as an error, and a requested close must be reported as
        // closed and not as a failure.
        if (_closeRequested) return FinishClosed(_closeCode, _closeReason);
        if (ec) return Fail("could not resolve " + _target.host + ": " + ec.message());
        // Tries the resolved addresses in turn until one accepts.
        beast::get_lowest_layer(_ws).async_connect(
            results, [self = shared_from_this()](beast::error_code ec2, const tcp::endpoint&) { self->OnConnected(ec2); });
    }

    void OnConnected(beast::error_code ec) {
        if (_closeRequested) return FinishClosed(_closeCode, _closeReason);
        if (ec) return Fail("could not connect to " + Where() + ": " + ec.message());
        _ws.next_layer().async_handshake(ssl::stream_base::client,
                                         [self = shared_from_this()](beast::error_code ec2) { self->OnTlsHandshake(ec2); });
    }

    void OnTlsHandshake(beast::error_code ec) {
        if (_closeRequested) return FinishClosed(_closeCode, _closeReason);
        if (ec) {
            std::string reason = "TLS handshake with " + Where() + " failed: " + ec.message();
            // The error code alone does not say what was wrong with the certificate; the session's
            // verify result does. It stays X509_V_OK when the handshake failed for another reason,
            // and the general message is kept.
            const long verify = SSL_get_verify_result(_ws.next_layer().native_handle());
            if (verify != X509_V_OK) {
                reason = "TLS handshake with " + Where() + " refused the server's certificate: certificate verify failed: " +
                         X509_verify_cert_error_string(verify);
                Log::Error("[WebSocketClient] " + reason);
            }
            return Fail(reason);
        }
        // The deadline set in Resolve would otherwise keep running and cut the open connection.
        // The WebSocket layer has its own timer, which bounds the upgrade below; with no idle
        // timeout, a quiet connection is not ended by it.
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = _options.handshakeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        _ws.set_option(timeouts);
        _ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "Decant"); }));
        _ws.read_message_max(0);  // no limit of Beast's own: OnRead judges the size
        _ws.async_handshake(_target.HostHeader(), _target.target,
                            [self = shared_from_this()](beast::error_code ec2) { self->OnUpgraded(ec2); });
    }

    void OnUpgraded(beast::error_code ec) {
        if (_closeRequested) {
            // The upgrade may have completed just before the close request reached the socket, so
            // its handler can still arrive without an error. The close then goes through
            // CloseOpen, which finishes whether or not the peer can still answer.
            if (!ec) return CloseOpen();
            return FinishClosed(_closeCode, _closeReason);
        }
        if (ec) return Fail("WebSocket handshake with " + Where() + " failed: " + ec.message());
        _ws.text(true);
        _state = WebSocketState::Open;
        // From here on BeginClose performs a closing handshake instead of cutting the socket.
        _upgraded = true;
        // Queued before the first read starts, so the opened event precedes every message.
        Push(OpenedEvent{});
        ReadNext();
    }

    // Reads in pieces so that the size limit is judged here, before a message is held whole.
    void ReadNext() {
        _ws.async_read_some(_readBuffer, kReadPiece,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (_closeRequested) return;  // the close handshake reports the end
        // The peer's close frame has arrived: a regular end with the peer's code and reason,
        // unlike the lost connection below.
        if (ec == websocket::error::closed) {
            const websocket::close_reason& reason = _ws.reason();
            return FinishClosed(static_cast<std::uint16_t>(reason.code), std::string(reason.reason.c_str()));
        }
        if (ec) return Fail("connection to " + Where() + " lost: " + ec.message());
        // Judged on what has been gathered so far, finished or not. With a limit of 100 bytes, a
        // message of 100 passes and one of 101 ends the connection.
        if (_readBuffer.size() > _options.maxMessageBytes) {
            Fail("a message from " + Where() + " exceeded " + std::to_string(_options.maxMessageBytes) + " bytes");
            return;
        }
        // The pieces stay in the buffer and the next read appends to them.
        if (!_ws.is_message_done()) return ReadNext();
        if (_ws.got_text()) {
            Push(MessageEvent{beast::buffers_to_string(_readBuffer.data())});
        } else {
            Log::Warning("[WebSocketClient] Dropped a binary message from " + Where() + ": only text is expected");
        }
        // Empties the buffer for the next message, after a dropped binary one too; otherwise the
        // old bytes would be joined to the new text and count towards its size.
        _readBuffer.consume(_readBuffer.size());
        ReadNext();
    }

    void WriteNext() {
        if (_outgoing.empty() || _finished) {
            _writing = false;
            return;
        }
        _writing = true;
        // The buffer refers to the string's memory without copying it, so the text stays at the
        // front until OnWritten removes it. Send may append meanwhile: push_back on a deque leaves
        // references to its elements valid, which a vector would not guarantee.
        _ws.async_write(net::buffer(_outgoing.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnWritten(ec);
        });
    }

    void OnWritten(beast::error_code ec) {
        _writing = false;
        if (!_outgoing.empty()) _outgoing.pop_front();
        // Once a close is requested, texts still waiting are not sent; if the close was held back
        // by this write, it goes out now, even when the write failed.
        if (_closeRequested) {
            if (_closePending) CloseOpen();
            return;
        }
        if (ec) return Fail("could not send to " + Where() + ": " + ec.message());
        WriteNext();
    }

    // Runs on the network thread, from a posted Close or from GoAway. The first request wins:
    // after Close(1000), a shutdown's 1001 changes nothing and 1000 is what gets reported.
    void BeginClose(std::uint16_t code, std::string reason) {
        if (_finished || _closeRequested) return;
        _closeRequested = true;
        _closeCode = code;
        _closeReason = std::move(reason);
        if (!_upgraded) {
            // Abandons the connect in progress; its pending step finishes the close.
            beast::error_code ignored;
            // Different calls for different stages: this one stops a name lookup, the socket calls
            // below stop a connect or a handshake.
            _resolver.cancel();
            beast::get_lowest_layer(_ws).socket().cancel(ignored);
            beast::get_lowest_layer(_ws).socket().close(ignored);
            return;
        }
        // Beast allows one writing operation at a time on a stream, and a close writes a frame as
        // well. OnWritten picks up the flag and sends it.
        if (_writing) {
            _closePending = true;  // a frame is being written; the close goes after it
            return;
        }
        CloseOpen();
    }

    void CloseOpen() {
        _closePending = false;
        // async_close sends the close frame and reads on, discarding data, until the peer's close
        // frame comes. Its error is ignored because the connection is over either way, and the
        // code reported is the one requested here.
        _ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(_closeCode), _closeReason), [self = shared_from_this()](beast::error_code) {
            self->FinishClosed(self->_closeCode, self->_closeReason);
        });
    }

    // First, so that it goes last: the I/O objects below need its context until they are gone.
    const std::shared_ptr<NetworkThread::Shared> _network;
    const std::string _url;
    const WebSocketClientOptions _options;
    // Declared before _tls, whose initialiser writes to it.
    std::string _setupError;
    ssl::context _tls;
    WebSocketUrl _target;
    tcp::resolver _resolver;
    // Three layers: WebSocket over TLS over TCP. next_layer() reaches the TLS session and
    // get_lowest_layer() the TCP stream with its socket and deadline.
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> _ws;
    beast::flat_buffer _readBuffer;
    std::deque<std::string> _outgoing;  // I/O thread only, like every flag below but _state
    bool _writing = false;
    bool _upgraded = false;
    bool _finished = false;
    bool _closeRequested = false;
    bool _closePending = false;
    std::uint16_t _closeCode = 1000;
    std::string _closeReason;
    // Atomic because both the caller's thread and the network thread read and write it. It can run
    // ahead of Events::state, which changes when the matching event is delivered.
    std::atomic<WebSocketState> _state{WebSocketState::Closed};
    bool _tracked = false;  // set before the network thread sees the connection
    std::atomic<bool> _ended{false};

    mutable std::mutex _queueMutex;
    // Guarded by _queueMutex, as is _abandoned: filled by Push, emptied by TakeEvents or Abandon.
    std::deque<QueuedEvent> _queue;
    bool _abandoned = false;
};

// Makes the connection object without starting it, so handlers can be added before Connect.
WebSocketClient::WebSocketClient(std::string url, WebSocketClientOptions options)
    : _url(std::move(url)),
      _events(std::make_shared<Events>()),
      _connection(std::make_shared<Connection>(_url, std::move(options))) {}

// Clearing `alive` stops a DispatchEvents loop that is running further up the stack; Abandon drops
// what is still queued. The connection itself may live on until its close is done.
WebSocketClient::~WebSocketClient() {
    _events->alive = false;
    _connection->Abandon();
}

// A second call does nothing, even after the first attempt failed.
void WebSocketClient::Connect() {
    if (_connectCalled) return;
    _connectCalled = true;
    _events->state = WebSocketState::Connecting;
    _connection->Start();
}

bool WebSocketClient::Send(std::string text) {
    // Goes by the delivered state: the socket may be open already, but this returns false until
    // DispatchEvents has handed out the opened event. The connection then checks its own state, as
    // it may have ended with that event still queued.
    if (_events->state != WebSocketState::Open) return false;
    return _connection->Send(std::move(text));
}

void WebSocketClient::Close(std::uint16_t code, std::string reason) {
    if (_events->state != WebSocketState::Connecting && _events->state != WebSocketState::Open) return;
    _events->state = WebSocketState::Closing;
    _connection->Close(code, std::move(reason));
}

WebSocketState WebSocketClient::State() const { return _events->state; }

bool WebSocketClient::HasPendingEvents() const { return _connection->HasEvents(); }

void WebSocketClient::DispatchEvents() {
    // Both stay alive while handlers run, even if one of them drops this client.
    const std::shared_ptr<Events> events = _events;
    const std::shared_ptr<Connection> connection = _connection;
    // Takes what is there now; events that arrive while handlers run wait for the next call.
    std::deque<QueuedEvent> queue = connection->TakeEvents();
    for (QueuedEvent& event : queue) {
        // Checked before each event, since the handler of the one before may have destroyed the
        // client.
        if (!events->alive) return;
        std::visit(
            [&events](auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, OpenedEvent>) {
                    if (events->state == WebSocketState::Closing) return;  // a close was asked for first
                    // The state changes before the handlers run, so a handler of the opened event
                    // can already call Send, and one of the closed or error event reads Closed.
                    events->state = WebSocketState::Open;
                    events->opened.Raise();
                }
                if constexpr (std::is_same_v<T, MessageEvent>) events->message.Raise(e.text);
                if constexpr (std::is_same_v<T, ClosedEvent>) {
                    events->state = WebSocketState::Closed;
                    events->closed.Raise(e.code, e.reason);
                }
                if constexpr (std::is_same_v<T, ErrorEvent>) {
                    events->state = WebSocketState::Closed;
                    events->error.Raise(e.reason);
                }
            },
            event);
    }
}

Event<>& WebSocketClient::OnOpen() { return _events->opened; }
Event<const std::string&>& WebSocketClient::OnMessage() { return _events->message; }
Event<std::uint16_t, const std::string&>& WebSocketClient::OnClose() { return _events->closed; }
Event<const std::string&>& WebSocketClient::OnError() { return _events->error; }

// Waits for the total over all clients, without delivering anything. A p_count of 0 is treated as
// 1; with 3, two queued events keep it waiting and it returns false at the timeout. Enough events
// already queued make it return true at once, and the predicate guards against spurious wake-ups.
bool WebSocketClient::WaitForPendingEvents(std::chrono::milliseconds timeout, std::size_t p_count) {
    std::unique_lock lock(g_pendingMutex);
    return g_pendingChanged.wait_for(lock, timeout, [p_count] { return g_pendingTotal >= std::max<std::size_t>(p_count, 1); });
}

}  // namespace Platform
