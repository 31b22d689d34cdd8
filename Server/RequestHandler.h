// The protocol: one received text in, at most one answer out, and whether the connection must close.
//
// Every text must be a signed envelope (Envelope.h) whose "request_time" lies within the request
// window of the server's local clock. Then:
//   user_register  a new player: a random user id and access token (only the token's hash is kept)
//   user_auth      checks user id and token; binds the connection to that player; "update_available"
//                  1 when the app is older than the latest version; app_needs_update when older than
//                  the minimum
//   user_reload    the configured country (needs an authenticated connection)
//   hello          connectivity check
// A request of an authenticated player that was answered before (same id, same signature) is
// answered "skipped". For the reads (user_reload, hello) "before" means on this connection: the client
// resends a queued request it is still waiting for, and that copy is skipped; but a read answered on
// an earlier connection is answered again, because the client cannot tell a lost answer from none
// (its start-up waits for a user_reload answer) and builds byte-identical envelopes when it restarts
// its ids within the same second. Every other request counts as answered across connections and
// server processes (the store keeps the claim). Everything else gets "error" with one of the
// client's error names. A queued request (id 0 or more) whose "request_time" is older than the
// window gets the error request_expired and the connection stays open for the requests behind it. A
// failed authentication, a bad signature or any other request outside the window closes the
// connection after the answer (1008); a text that is no envelope closes it at once (1007); a store failure closes it
// without an answer (1011), so the client keeps the request and sends it again later.
// Handle is safe to call from several threads for different sessions; each call writes one log line.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <ctime>
#include <string>
#include <string_view>

#include "Server/ServerSettings.h"

namespace DecantServer {

class PlayerStore;
struct Envelope;

// What one connection knows of itself.
struct Session {
    std::string peer;    // "address:port", for the log
    std::string userId;  // the authenticated player, empty before user_auth succeeds
    std::uint64_t requests = 0;
    // Signatures of the reads answered on this connection (the most recent ones, bounded).
    std::deque<std::string> answeredReads;
};

enum class CloseCode : std::uint16_t {
    None = 0,
    InvalidPayload = 1007,
    PolicyViolation = 1008,
    InternalError = 1011,
};

struct Outcome {
    std::string answer;  // empty: nothing to send
    CloseCode close = CloseCode::None;
    std::string reason;  // why it closes, for the log and the close frame
};

class RequestHandler {
public:
    RequestHandler(const ServerSettings& p_settings, PlayerStore& p_store);

    Outcome Handle(Session& p_session, std::string_view p_text);

private:
    Outcome Dispatch(Session& p_session, const Envelope& p_envelope, std::time_t p_now);
    Outcome Register(const Envelope& p_envelope, std::time_t p_now);
    Outcome Authenticate(Session& p_session, const Envelope& p_envelope, std::time_t p_now);
    void ForgetOldClaims(std::time_t p_now);

    ServerSettings _settings;
    PlayerStore& _store;
    std::atomic<std::int64_t> _nextForget{0};
};

}  // namespace DecantServer
