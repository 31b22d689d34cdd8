// The network side of decant-server: a TLS listener speaking WebSocket (wss) over Boost.Beast, one
// session per connection, every received text handed to the RequestHandler and its answer written
// back. This header keeps Beast and OpenSSL out of its users; WssServer.cpp is the one translation
// unit that compiles them.
//
// Limits a client cannot lift: the TLS and WebSocket handshakes must finish within the handshake
// time-out; a connection without traffic (unanswered pings included) is closed after the idle
// time-out; a message over the size limit closes the connection (1009); binary messages close it
// (1003); a client that does not read its answers while it keeps sending is closed once 64 answers
// wait; connections beyond the limit are refused at accept. Nothing a client sends stops the server,
// and a handler that throws loses only its own connection.
//
// Memory: a connection keeps its TLS stream's fixed buffers (about 80 KB, mostly Asio's and
// OpenSSL's record buffers) and a read buffer no larger than 16 KB between messages; once the last
// connection has closed, the heap's free memory goes back to the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Server/ServerSettings.h"

namespace DecantServer {

class RequestHandler;

class WssServer {
public:
    WssServer(const ServerSettings& p_settings, RequestHandler& p_handler);
    ~WssServer();
    WssServer(const WssServer&) = delete;
    WssServer& operator=(const WssServer&) = delete;

    // Loads the certificate and key, binds, listens and starts the network threads. Throws
    // std::runtime_error with a readable reason (bad certificate or key, address in use, ...).
    void Start();
    // The bound port (the chosen one when the settings asked for 0).
    std::uint16_t Port() const;
    std::size_t OpenConnections() const;
    // Blocks until SIGINT or SIGTERM arrives, then stops.
    void RunUntilSignalled();
    // Stops accepting, drops every connection and joins the threads. Idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace DecantServer
