/*
 * Runs the TLS WebSocket server: accepts TCP connections, takes each through the two handshakes,
 * then reads a message, hands it to the handler and writes the answer. A Connection keeps itself
 * alive through the shared pointer that each pending operation's callback holds; when no operation
 * is left it is destroyed. Its callbacks run on a strand made at accept, so its fields need no
 * lock even with several network threads, while the open count is atomic because connections share
 * it. Start posts the first accept before it launches the threads, and Stop joins them before it
 * closes the acceptor.
 */
#include "Server/WssServer.h"

#include <malloc.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Server/RequestHandler.h"
#include "Server/ServerLog.h"
#include "Server/TlsContext.h"

namespace DecantServer {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The count includes the answer being written: 64 may wait, and a 65th closes the connection.
constexpr std::size_t kMaxWaitingAnswers = 64;
// A read buffer that grew past this for one big message is given back once the message is handled,
// so an idle connection keeps a few kilobytes, not its largest message.
constexpr std::size_t kKeptReadBufferBytes = 16 * 1024;

std::string Describe(const tcp::endpoint& p_endpoint) {
    const asio::ip::address address = p_endpoint.address();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(p_endpoint.port());
}

// One client connection from accept to close. Lives as long as an operation holds it; its
// destructor writes the connection's log line and gives back its place in the connection count.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket&& p_socket, ssl::context& p_tls, const ServerSettings& p_settings, RequestHandler& p_handler,
            std::atomic<std::size_t>& p_open, std::string p_peer)
        : _stream(std::move(p_socket), p_tls),
          _settings(p_settings),
          _handler(p_handler),
          _open(p_open),
          _started(std::chrono::steady_clock::now()) {
        _session.peer = std::move(p_peer);
    }

    ~Connection() {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
        char duration[32];
        std::snprintf(duration, sizeof duration, "%.2f s", seconds);
        // An empty user id is logged as a dash, and an empty _end as dropped: End was not reached,
        // as when the server stops with operations still pending.
        ServerLog::Write("[Connection] " + _session.peer + " user=" + (_session.userId.empty() ? "-" : _session.userId) +
                         " requests=" + std::to_string(_session.requests) + " open " + duration + ", ended: " +
                         (_end.empty() ? "dropped" : _end));
        // The last connection gone: a burst leaves its memory in the allocator's free lists (one
        // arena per network thread); hand what is free back to the system while the server idles.
        if (_open.fetch_sub(1) == 1) ::malloc_trim(0);
    }

    // Needs a shared_ptr to own the object already, because shared_from_this throws otherwise; so
    // Admit calls it after make_shared, and the constructor does not.
    void Run() {
        beast::error_code ignored;
        beast::get_lowest_layer(_stream).socket().set_option(tcp::no_delay(true), ignored);
        // This deadline on the TCP layer covers the TLS handshake, the stage before the WebSocket
        // layer's own time-outs apply.
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(_settings.handshakeTimeoutSeconds));
        _stream.next_layer().async_handshake(
            ssl::stream_base::server, [self = shared_from_this()](beast::error_code p_error) { self->OnTls(p_error); });
    }

private:
    void End(std::string_view p_why, const beast::error_code& p_error = {}) {
        // The first reason wins: once Close has recorded the server's reason, a later write
        // failure does not replace it in the log.
        if (!_end.empty()) return;
        _end = std::string(p_why);
        if (p_error) _end += ": " + p_error.message();
    }

    void OnTls(beast::error_code p_error) {
        if (p_error) return End("TLS handshake failed", p_error);
        // The TCP deadline must be lifted when the WebSocket time-outs take over, or it would
        // still cut the connection once the handshake period ran out.
        beast::get_lowest_layer(_stream).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(_settings.handshakeTimeoutSeconds);
        timeouts.idle_timeout = std::chrono::seconds(_settings.idleTimeoutSeconds);
        timeouts.keep_alive_pings = true;
        _stream.set_option(timeouts);
        _stream.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& p_response) { p_response.set(beast::http::field::server, "decant-server"); }));
        _stream.read_message_max(_settings.maxMessageBytes);
        _stream.text(true);
        _stream.async_accept([self = shared_from_this()](beast::error_code p_error) { self->OnAccept(p_error); });
    }

    void OnAccept(beast::error_code p_error) {
        if (p_error) return End("WebSocket handshake failed", p_error);
        Read();
    }

    void Read() {
        _stream.async_read(_buffer, [self = shared_from_this()](beast::error_code p_error, std::size_t) {
            self->OnRead(p_error);
        });
    }

    void OnRead(beast::error_code p_error) {
        if (p_error == websocket::error::closed) return End("closed by the client");
        if (p_error == websocket::error::message_too_big) return End("message over the size limit (1009)");
        if (p_error) return End("read failed", p_error);
        if (!_stream.got_text()) {
            _buffer.consume(_buffer.size());
            return Close(websocket::close_code::unknown_data, "text messages only");
        }
        // Copies the message out so that the buffer can be emptied before the handler runs.
        // Shrinking comes after consume, because it keeps room for whatever is still readable.
        const std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (_buffer.capacity() > kKeptReadBufferBytes) _buffer.shrink_to_fit();
        const Outcome outcome = _handler.Handle(_session, text);
        if (!outcome.answer.empty()) Send(outcome.answer);
        if (outcome.close != CloseCode::None) {
            // Returns without Read, so no later message is handled. The enum's number goes out as
            // the WebSocket close code.
            return Close(static_cast<websocket::close_code>(outcome.close), outcome.reason);
        }
        // Reading goes on while answers are still being written, so without this limit a client
        // that sends but does not read would make the queue grow.
        if (_waiting.size() > kMaxWaitingAnswers) return Close(websocket::close_code::policy_error, "answers not read");
        Read();
    }

    void Send(std::string p_answer) {
        _waiting.push_back(std::move(p_answer));
        // A size of 1 means nothing was being written, so this call starts the chain. A second and
        // third answer make the size 2 and 3 and start nothing; OnWrite takes them up in turn, as
        // Beast allows one write at a time.
        if (_waiting.size() == 1) Write();
    }

    void Write() {
        // The buffer points into the front string and copies nothing, so that element must stay
        // until OnWrite. Adding at the back of a deque leaves references to its elements valid.
        _stream.async_write(asio::buffer(_waiting.front()), [self = shared_from_this()](beast::error_code p_error,
                                                                                        std::size_t) {
            self->OnWrite(p_error);
        });
    }

    void OnWrite(beast::error_code p_error) {
        if (p_error) return End("write failed", p_error);
        _waiting.pop_front();
        if (!_waiting.empty()) return Write();
        _waiting.shrink_to_fit();
        // Close came while answers were waiting; the queue is now empty, so the close frame can
        // go.
        if (_closeAfterWrites) SendClose();
    }

    // Closes once every waiting answer is written, so an answer always precedes its close.
    void Close(websocket::close_code p_code, std::string p_reason) {
        _closeAfterWrites = true;
        _closeReason = websocket::close_reason(p_code, p_reason);
        End("closed by the server " + std::to_string(static_cast<unsigned>(p_code)) + " (" + p_reason + ")");
        if (_waiting.empty()) SendClose();
    }

    void SendClose() {
        // The callback does nothing but hold the connection until the closing handshake completes
        // or fails.
        _stream.async_close(_closeReason, [self = shared_from_this()](beast::error_code) {});
    }

    websocket::stream<ssl::stream<beast::tcp_stream>> _stream;
    const ServerSettings& _settings;
    RequestHandler& _handler;
    std::atomic<std::size_t>& _open;
    std::chrono::steady_clock::time_point _started;
    Session _session;
    beast::flat_buffer _buffer;
    std::deque<std::string> _waiting;
    bool _closeAfterWrites = false;
    websocket::close_reason _closeReason;
    std::string _end;
};

}  // namespace

struct WssServer::Impl {
    Impl(const ServerSettings& p_settings, RequestHandler& p_handler)
        : settings(p_settings),
          handler(p_handler),
          tls(ssl::context::tls_server),
          io(p_settings.threads),
          acceptor(io),
          retry(io) {}

    void Accept() {
        acceptor.async_accept(asio::make_strand(io), [this](beast::error_code p_error, tcp::socket p_socket) {
            if (p_error == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!p_error) {
                Admit(std::move(p_socket));
                return Accept();
            }
            // Out of descriptors or a passing network fault: try again shortly rather than spin.
            ServerLog::Write("[Server] accept failed: " + p_error.message());
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](beast::error_code p_waitError) {
                if (!p_waitError) Accept();
            });
        });
    }

    void Admit(tcp::socket&& p_socket) {
        beast::error_code error;
        const tcp::endpoint remote = p_socket.remote_endpoint(error);
        const std::string peer = error ? std::string("unknown peer") : Describe(remote);
        // Raises the count and checks its old value in one atomic step, as connections ending on
        // other threads lower it meanwhile. With a limit of 2, the old values 0 and 1 are
        // admitted; the third connection sees 2, gives its place back and is refused.
        if (open.fetch_add(1) >= settings.maxConnections) {
            open.fetch_sub(1);
            ServerLog::Write("[Connection] " + peer + " refused: " + std::to_string(settings.maxConnections) +
                             " connections already open");
            p_socket.close(error);
            return;
        }
        std::make_shared<Connection>(std::move(p_socket), tls, settings, handler, open, peer)->Run();
    }

    // A handler that throws (a fault of ours, or memory running out) loses the connection it served,
    // never the thread nor the process: the thread logs it and goes back to serving the others.
    void RunNetworkThread() {
        for (;;) {
            try {
                // An exception from a callback leaves run() without stopping the context, so it
                // can be called again with no restart.
                io.run();
                return;  // stopped
            } catch (const std::exception& error) {
                ServerLog::Write(std::string("[Server] a network thread caught an exception, serving on: ") + error.what());
            } catch (...) {
                ServerLog::Write("[Server] a network thread caught an unknown exception, serving on");
            }
        }
    }

    // Declared before the I/O context: connections still queued in it are destroyed with it, and
    // they use these on the way out.
    ServerSettings settings;
    RequestHandler& handler;
    std::atomic<std::size_t> open{0};
    ssl::context tls;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    bool stopped = false;
};

WssServer::WssServer(const ServerSettings& p_settings, RequestHandler& p_handler)
    : _impl(std::make_unique<Impl>(p_settings, p_handler)) {}

WssServer::~WssServer() { Stop(); }

void WssServer::Start() {
    Impl& impl = *_impl;
    beast::error_code error;
    // Loaded before the port is opened, so a bad certificate fails before a client can connect.
    // Connections refer to this object, so it must be set before the first accept.
    impl.tls = DecantTls::ServerContextFromFiles(impl.settings.certificateFile, impl.settings.keyFile);

    const asio::ip::address address = asio::ip::make_address(impl.settings.address, error);
    if (error) throw std::runtime_error("bad address " + impl.settings.address + ": " + error.message());
    const tcp::endpoint endpoint(address, impl.settings.port);
    const auto fail = [&](std::string_view p_step) {
        throw std::runtime_error(std::string(p_step) + " " + Describe(endpoint) + " failed: " + error.message());
    };
    impl.acceptor.open(endpoint.protocol(), error);
    if (error) fail("opening");
    impl.acceptor.set_option(asio::socket_base::reuse_address(true), error);
    // Lets several processes bind the same address and port; the option must be set before bind to
    // count.
    if (impl.settings.reusePort) {
        using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
        impl.acceptor.set_option(ReusePort(true), error);
        if (error) fail("sharing the port of");
    }
    impl.acceptor.bind(endpoint, error);
    if (error) fail("binding");
    impl.acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) fail("listening on");
    impl.port = impl.acceptor.local_endpoint().port();
    // Gives the context pending work before the threads start; with none, run() would return at
    // once and the threads would end.
    impl.Accept();
    for (int i = 0; i < impl.settings.threads; ++i) impl.threads.emplace_back([&impl] { impl.RunNetworkThread(); });
}

std::uint16_t WssServer::Port() const { return _impl->port; }

std::size_t WssServer::OpenConnections() const { return _impl->open.load(); }

void WssServer::RunUntilSignalled() {
    // The wait has its own context on the calling thread, so it does not depend on the network
    // threads. Its run() returns after one signal, since no work is left.
    asio::io_context waiter;
    asio::signal_set signals(waiter, SIGINT, SIGTERM);
    signals.async_wait([](beast::error_code, int p_signal) {
        ServerLog::Write("[Server] signal " + std::to_string(p_signal) + ", stopping");
    });
    waiter.run();
    Stop();
}

void WssServer::Stop() {
    Impl& impl = *_impl;
    if (impl.stopped) return;
    impl.stopped = true;
    // Each run() returns once its current callback ends, then the threads are joined, and after
    // that none can be using the acceptor when it is closed. Call this from outside the network
    // threads: a thread cannot join itself.
    impl.io.stop();
    for (std::thread& thread : impl.threads) thread.join();
    impl.threads.clear();
    beast::error_code ignored;
    impl.acceptor.close(ignored);
}

}  // namespace DecantServer
