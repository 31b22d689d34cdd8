/*
 * Gives the tests blocking calls over Beast's asynchronous streams. Connect builds the TLS context
 * and the stream and passes through TCP, TLS and WebSocket in turn; it has to come before sending
 * or reading, which otherwise report failure. Connect, Read and Close start one operation and let
 * Impl::RunUntil drive it to completion or a time limit, while sends block without one.
 */
#include "TestWssClient.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <exception>
#include <optional>

#include "Server/TlsContext.h"

namespace ServerTests {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
}  // namespace

// Members are destroyed in reverse order, so the stream goes before the TLS context and the
// io_context it was built on.
struct TestWssClient::Impl {
    asio::io_context io;
    std::optional<ssl::context> tls;
    std::unique_ptr<websocket::stream<ssl::stream<beast::tcp_stream>>> ws;
    std::uint16_t closeCode = 0;

    // Runs the I/O until p_done or the limit; on the limit the socket is cancelled and the pending
    // operation finishes with an error.
    void RunUntil(const bool& p_done, std::chrono::milliseconds p_limit) {
        // An io_context that ran out of work stays stopped, and would run nothing more without a
        // restart.
        io.restart();
        const auto deadline = std::chrono::steady_clock::now() + p_limit;
        while (!p_done && std::chrono::steady_clock::now() < deadline) io.run_one_for(deadline - std::chrono::steady_clock::now());
        if (!p_done && ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*ws).socket().cancel(ignored);
            beast::get_lowest_layer(*ws).socket().close(ignored);
            io.restart();
            // The completion handler refers to the caller's local variables, so it must run before
            // this function returns.
            while (!p_done && io.run_one() > 0) {
            }
        }
    }
};

TestWssClient::TestWssClient() : _impl(std::make_unique<Impl>()) {}
TestWssClient::~TestWssClient() { Close(); }

std::string TestWssClient::Connect(std::uint16_t p_port, const std::string& p_caFile, const std::string& p_host) {
    Impl& impl = *_impl;
    try {
        impl.tls.emplace(DecantTls::ClientContext(p_caFile));
    } catch (const std::exception& e) {
        return e.what();
    }
    impl.ws = std::make_unique<websocket::stream<ssl::stream<beast::tcp_stream>>>(impl.io, *impl.tls);
    auto& ws = *impl.ws;
    // The host name has to be set on the session before the handshake that uses it.
    if (std::string failure = DecantTls::SetUpClientSession(ws.next_layer().native_handle(), p_host); !failure.empty()) {
        return "TLS set-up: " + failure;
    }

    bool done = false;
    std::string failure;
    // Makes the completion handler for one stage. p_what is captured by value because the returned
    // lambda outlives this call; done and failure belong to Connect and are shared by the stages.
    const auto step = [&](const char* p_what) {
        return [&, p_what](beast::error_code p_error, auto&&...) {
            if (p_error) failure = std::string(p_what) + ": " + p_error.message();
            done = true;
        };
    };
    beast::get_lowest_layer(ws).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p_port), step("connect"));
    impl.RunUntil(done, std::chrono::seconds(5));
    if (!failure.empty()) return failure;
    done = false;
    ws.next_layer().async_handshake(ssl::stream_base::client, step("TLS handshake"));
    impl.RunUntil(done, std::chrono::seconds(5));
    // A cancelled handshake normally brings its own error; this supplies a reason if the handler
    // never ran.
    if (!done && failure.empty()) failure = "TLS handshake: timed out";
    if (!failure.empty()) return failure;
    done = false;
    ws.async_handshake(p_host + ":" + std::to_string(p_port), "/", step("WebSocket handshake"));
    impl.RunUntil(done, std::chrono::seconds(5));
    return failure;
}

bool TestWssClient::SendText(const std::string& p_text) {
    Impl& impl = *_impl;
    if (!impl.ws) return false;
    // The message type stays set on the stream, so both senders choose it every time.
    impl.ws->text(true);
    beast::error_code error;
    impl.ws->write(asio::buffer(p_text), error);
    return !error;
}

bool TestWssClient::SendBinary(const std::string& p_bytes) {
    Impl& impl = *_impl;
    if (!impl.ws) return false;
    impl.ws->binary(true);
    beast::error_code error;
    impl.ws->write(asio::buffer(p_bytes), error);
    return !error;
}

// When the limit passes, RunUntil closes the socket, so a silent server costs the whole connection
// and not just this read.
std::optional<std::string> TestWssClient::Read(std::chrono::milliseconds p_limit) {
    Impl& impl = *_impl;
    if (!impl.ws) return std::nullopt;
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code result;
    impl.ws->async_read(buffer, [&](beast::error_code p_error, std::size_t) {
        result = p_error;
        done = true;
    });
    impl.RunUntil(done, p_limit);
    if (result) {
        // Only this error means that a close frame arrived; after a timeout or a reset the code
        // stays as it was.
        if (result == websocket::error::closed) impl.closeCode = static_cast<std::uint16_t>(impl.ws->reason().code);
        return std::nullopt;
    }
    return beast::buffers_to_string(buffer.data());
}

std::uint16_t TestWssClient::CloseCode() const { return _impl->closeCode; }

void TestWssClient::Close() {
    Impl& impl = *_impl;
    if (!impl.ws) return;
    if (impl.ws->is_open()) {
        bool done = false;
        impl.ws->async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
        impl.RunUntil(done, std::chrono::seconds(2));
    }
    // Without a stream a second Close, or the destructor after Close, returns at once. The close
    // code is kept.
    impl.ws.reset();
}

bool ServerDropsRawConnection(std::uint16_t p_port, const std::string& p_bytes, std::chrono::milliseconds p_limit) {
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code error;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p_port), error);
    if (error) return false;
    // A write error is not acted on, since a dropped connection also shows in the read below.
    if (!p_bytes.empty()) asio::write(socket, asio::buffer(p_bytes), error);
    char byte = 0;
    bool dropped = false;
    std::function<void()> readMore;
    // Reads one byte at a time and discards it, so data the server sends before closing does not
    // count as a drop; only a read error does.
    readMore = [&] {
        socket.async_read_some(asio::buffer(&byte, 1), [&](beast::error_code p_error, std::size_t) {
            if (p_error) {
                dropped = true;
                return;
            }
            readMore();
        });
    };
    readMore();
    // Returns early once a drop leaves no read pending.
    io.run_for(p_limit);
    return dropped;
}

}  // namespace ServerTests
