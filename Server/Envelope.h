// Reading and verifying one request envelope exactly as the client sent it.
//
// An envelope is one flat JSON object of string members: "request", the request's parameters,
// "request_id" (decimal text), "request_time" ("yyyy-MM-dd HH:mm:ss", local) and, last,
// "request_signature": 40 lowercase hex digits of SHA-1 over the text before that member (with its
// closing brace) followed by the shared secret. The server checks the signature on the received bytes,
// never on a re-serialisation, so any writer that produced those bytes verifies.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace DecantServer {

struct Envelope {
    std::string request;        // empty when the client wrote null
    std::int32_t requestId = -1;
    std::string requestTime;    // as written; checked against the clock by the handler
    std::string signature;      // the 40 hex digits as written
    std::string signedText;     // the text the signature covers (the envelope without its last member)
    nlohmann::ordered_json members;  // every member, signature included, in the order written

    // A parameter's text, or nothing when the member is absent or null.
    std::optional<std::string> Parameter(std::string_view p_name) const;
};

struct EnvelopeReading {
    std::optional<Envelope> envelope;
    std::string fault;  // why the text is no envelope; empty when it is one
};

// Reads p_text as an envelope. A text that is not one (not JSON, not an object, a member that is
// neither a string nor null, a key given twice, a missing "request_id"/"request_time"/"request", the
// signature not the last member or not 40 lowercase hex digits, an id that is no 32-bit integer)
// gives a fault and no envelope.
EnvelopeReading ReadEnvelope(std::string_view p_text);

// True when the envelope's signature is the one p_secret gives (compared in constant time).
bool SignatureMatches(const Envelope& p_envelope, std::string_view p_secret);

}  // namespace DecantServer
