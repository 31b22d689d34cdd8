// A secure WebSocket server for tests, in process, on 127.0.0.1 and an ephemeral port, that answers
// as the test scripts it. It runs on its own thread with a certificate the test hands it (see
// TestCertificates.h), so a client under test goes through real TCP, TLS and WebSocket framing.
//
// Scripting: the responder sees every text message received (on the peer's thread) and returns the
// replies to make: texts to send, a close, a drop of the TCP connection, or texts held back until
// the test releases them ("answers late"). A responder that returns nothing never answers. The
// accept behaviour can stall the TLS or WebSocket handshake to script a connect that never
// finishes, or refuse the upgrade.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Support/TestCertificates.h"

namespace TestSupport {

struct PeerReply {
    enum class Kind { Send, Hold, Close, Drop };
    Kind kind = Kind::Send;
    std::string text;            // Send, Hold: the message; Close: the reason
    std::uint16_t code = 1000;   // Close

    static PeerReply Text(std::string text) { return {Kind::Send, std::move(text), 0}; }
    static PeerReply Late(std::string text) { return {Kind::Hold, std::move(text), 0}; }
    static PeerReply CloseWith(std::uint16_t code, std::string reason = {}) { return {Kind::Close, std::move(reason), code}; }
    static PeerReply DropConnection() { return {Kind::Drop, {}, 0}; }
};

enum class PeerAcceptMode {
    Answer,              // complete TLS and the upgrade
    StallTls,            // accept TCP, never answer the TLS handshake
    StallUpgrade,        // complete TLS, never answer the WebSocket upgrade
    RefuseUpgrade,       // complete TLS, answer the upgrade with HTTP 403
};

class ScriptedWssPeer {
public:
    using Responder = std::function<std::vector<PeerReply>(const std::string& message)>;

    explicit ScriptedWssPeer(PemPair serverCertificate);
    ~ScriptedWssPeer();
    ScriptedWssPeer(const ScriptedWssPeer&) = delete;
    ScriptedWssPeer& operator=(const ScriptedWssPeer&) = delete;

    std::uint16_t Port() const;
    // "wss://<host>:<port>/"; the host is what the client verifies the certificate against.
    std::string Url(const std::string& host = "localhost") const;

    void SetResponder(Responder responder);
    void SetAcceptMode(PeerAcceptMode mode);

    // To every open connection, now.
    void SendToAll(const std::string& text);
    void CloseAll(std::uint16_t code, const std::string& reason = {});
    void DropAll();
    // Sends the replies held back so far, in order, on the connections that held them.
    void ReleaseHeld();
    std::size_t HeldCount() const;

    // Every text received, in order of arrival, over all connections.
    std::vector<std::string> Received() const;
    void ClearReceived();
    // The codes of the close frames clients sent, in order of arrival; and a wait for this many.
    std::vector<std::uint16_t> CloseCodesReceived() const;
    bool WaitForCloseCodes(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    std::size_t ConnectionsAccepted() const;  // TCP connections taken
    std::size_t OpenConnections() const;      // upgraded and not yet ended
    // Blocks until this many connections are open (or the time passes).
    bool WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    // Blocks until the predicate over the received texts holds or the time passes. The predicate
    // runs under the peer's lock: it must not call the peer.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    class Impl;

private:
    std::shared_ptr<Impl> _impl;
};

}  // namespace TestSupport
