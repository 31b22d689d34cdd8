/*
 * Turns received text into a checked envelope, then tests its signature against a secret. The text
 * is parsed as JSON to judge its shape, and its raw tail is compared byte for byte, because the
 * signature covers the characters sent and not their parsed meaning. Reading only proves the form;
 * a caller must still call SignatureMatches before relying on the content. The first broken rule
 * ends the reading with a fault and no envelope.
 */
#include "Server/Envelope.h"

#include <charconv>
#include <set>

#include "Server/Digest.h"

namespace DecantServer {
namespace {

constexpr std::string_view kSignatureMember = ",\"request_signature\":\"";
constexpr std::size_t kSignatureDigits = 40;
// 22 characters of member text, 40 digits and the closing quote and brace make 64.
constexpr std::size_t kSignatureSuffixLength = kSignatureMember.size() + kSignatureDigits + 2;  // + "}

bool IsLowerHex(std::string_view p_text) {
    for (const char c : p_text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::optional<std::int32_t> ReadRequestId(std::string_view p_text) {
    std::int32_t value = 0;
    const char* end = p_text.data() + p_text.size();
    const auto [at, error] = std::from_chars(p_text.data(), end, value);
    // from_chars takes a leading minus but no plus sign or space. "12x" stops before the end and
    // "2147483648" is out of range, so both give nothing.
    if (p_text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

EnvelopeReading Fault(std::string p_why) { return EnvelopeReading{std::nullopt, std::move(p_why)}; }

}  // namespace

std::optional<std::string> Envelope::Parameter(std::string_view p_name) const {
    const auto it = members.find(std::string(p_name));
    if (it == members.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

EnvelopeReading ReadEnvelope(std::string_view p_text) {
    bool duplicateKey = false;
    std::set<std::string> keys;
    const nlohmann::ordered_json::parser_callback_t noteKeys =
        [&](int p_depth, nlohmann::ordered_json::parse_event_t p_event, nlohmann::ordered_json& p_parsed) {
            // Depth 1 means keys of the outermost object. Repeats must be caught while parsing,
            // since the finished object holds a key once. Nested keys can be ignored because a
            // nested value is refused below anyway.
            if (p_event == nlohmann::ordered_json::parse_event_t::key && p_depth == 1 && p_parsed.is_string()) {
                if (!keys.insert(p_parsed.get<std::string>()).second) duplicateKey = true;
            }
            return true;
        };
    // The last argument turns exceptions off; bad JSON comes back as a discarded value.
    nlohmann::ordered_json members = nlohmann::ordered_json::parse(p_text.begin(), p_text.end(), noteKeys, false);
    if (members.is_discarded()) return Fault("not JSON");
    if (!members.is_object()) return Fault("not a JSON object");
    if (duplicateKey) return Fault("a key given twice");
    for (const auto& [key, value] : members.items()) {
        if (!value.is_string() && !value.is_null()) return Fault("member \"" + key + "\" is not a string");
    }

    // The empty test must come first, as back() and --end() need a member. ordered_json keeps the
    // written order, so the last element is the last one in the text.
    if (members.empty() || members.back().is_null() || (--members.end()).key() != "request_signature") {
        return Fault("\"request_signature\" is not the last member");
    }
    // The last member, exactly as the client's writer emits it: the signed text is what precedes it.
    if (p_text.size() <= kSignatureSuffixLength) return Fault("\"request_signature\" is not the last member");
    // The size check above keeps this subtraction from wrapping below zero.
    const std::string_view suffix = p_text.substr(p_text.size() - kSignatureSuffixLength);
    const std::string_view digits = suffix.substr(kSignatureMember.size(), kSignatureDigits);
    // A space after the colon or after the closing brace is valid JSON but shifts the raw tail, so
    // it is refused here.
    if (suffix.substr(0, kSignatureMember.size()) != kSignatureMember || suffix.substr(suffix.size() - 2) != "\"}" ||
        !IsLowerHex(digits) || members.back().get<std::string>() != digits) {
        return Fault("\"request_signature\" is not 40 lowercase hex digits written last");
    }

    Envelope envelope;
    for (const char* name : {"request_id", "request_time"}) {
        const auto it = members.find(name);
        if (it == members.end() || !it->is_string()) return Fault(std::string("missing \"") + name + "\"");
    }
    const auto request = members.find("request");
    if (request == members.end()) return Fault("missing \"request\"");
    // A null request is allowed and leaves the text empty; only an absent one is a fault.
    if (request->is_string()) envelope.request = request->get<std::string>();
    const std::optional<std::int32_t> id = ReadRequestId(members["request_id"].get<std::string>());
    if (!id) return Fault("\"request_id\" is not a 32-bit integer");
    envelope.requestId = *id;
    envelope.requestTime = members["request_time"].get<std::string>();
    envelope.signature = std::string(digits);
    // Cutting the suffix also removes the object's closing brace, so it is put back:
    // {"a":"b","request_signature":"..."} becomes {"a":"b"}.
    envelope.signedText = std::string(p_text.substr(0, p_text.size() - kSignatureSuffixLength)) + "}";
    // Moved last, because the lookups above read from members.
    envelope.members = std::move(members);
    return EnvelopeReading{std::move(envelope), {}};
}

bool SignatureMatches(const Envelope& p_envelope, std::string_view p_secret) {
    std::string signedBytes = p_envelope.signedText;
    signedBytes.append(p_secret);
    return ConstantTimeEquals(Sha1Hex(signedBytes), p_envelope.signature);
}

}  // namespace DecantServer
