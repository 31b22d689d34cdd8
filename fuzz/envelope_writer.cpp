// The signed request envelope: a request name, an id and parameters drawn from the input, written
// by the client's exact-byte writer. Contract checked beyond "no crash":
// - a parameter the envelope reserves, or one named twice, is refused before anything is written;
// - otherwise, when every text is valid UTF-8, the envelope is one JSON object whose members are,
//   in order, "request", the parameters, "request_id", "request_time" and "request_signature",
//   every value the text given (a null name as null); the backend's own reader accepts it and its
//   signature check passes with the shared secret, over exactly the bytes before the signature;
// - a text that is not valid UTF-8 still yields one envelope text (the backend may refuse it).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Core/Json.h"
#include "Scripts/API/WssRequest.h"
#include "Server/Envelope.h"

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), as JSON readers demand.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t point = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { length = 2; point = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { length = 3; point = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { length = 4; point = c & 0x07; }
        else return false;
        if (i + static_cast<std::size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF))) return false;
        if (point >= 0xD800 && point <= 0xDFFF) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsReserved(const std::string& key) {
    return key == "request" || key == "request_id" || key == "request_time" || key == "request_signature";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    FuzzSupport::Context();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool nullName = input.ConsumeBool();
    std::optional<std::string> name;
    if (!nullName) name = input.ConsumeRandomLengthString(64);
    const auto id = input.ConsumeIntegral<std::int32_t>();
    RequestParameters parameters;
    const int count = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        std::string key = input.ConsumeRandomLengthString(24);
        std::string value = input.ConsumeRandomLengthString(128);
        parameters.emplace_back(std::move(key), std::move(value));
    }

    bool refusable = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        refusable = refusable || IsReserved(parameters[i].first);
        for (std::size_t j = 0; j < i; ++j) refusable = refusable || parameters[j].first == parameters[i].first;
    }
    std::optional<WssRequest> request;
    try {
        request.emplace(name, id, parameters);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(refusable, "only a reserved or repeated parameter is refused");
        return 0;
    }
    FUZZ_CHECK(!refusable, "a reserved or repeated parameter is refused");
    const std::string& text = request->RequestMessage;
    FUZZ_CHECK(!text.empty() && text.front() == '{' && text.back() == '}', "the envelope is one object");

    bool utf8 = !name || IsUtf8(*name);
    for (const auto& [key, value] : parameters) utf8 = utf8 && IsUtf8(key) && IsUtf8(value);
    if (!utf8) return 0;

    const std::optional<Platform::Json> json = Platform::ParseJson(text);
    FUZZ_CHECK(json && json->is_object(), "a valid UTF-8 envelope parses as a JSON object");
    std::vector<std::string> keys;
    for (const auto& item : json->items()) keys.push_back(item.key());
    FUZZ_CHECK(keys.size() == parameters.size() + 4, "every member is there once");
    FUZZ_CHECK(keys.front() == "request" && keys[keys.size() - 3] == "request_id" && keys[keys.size() - 2] == "request_time" &&
                   keys.back() == "request_signature",
               "the members are in the envelope's order");
    FUZZ_CHECK(name ? (*json)["request"] == *name : (*json)["request"].is_null(), "the name round-trips");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        FUZZ_CHECK(keys[i + 1] == parameters[i].first && (*json)[parameters[i].first] == parameters[i].second,
                   "every parameter round-trips in order");
    }
    FUZZ_CHECK((*json)["request_id"] == std::to_string(id), "the id is its decimal text");

    // The backend's reader, on the bytes as sent.
    const DecantServer::EnvelopeReading reading = DecantServer::ReadEnvelope(text);
    FUZZ_CHECK(reading.envelope.has_value(), "the backend reads the envelope: " + reading.fault);
    FUZZ_CHECK(reading.envelope->requestId == id && reading.envelope->request == name.value_or(""), "the backend reads its name and id");
    FUZZ_CHECK(DecantServer::SignatureMatches(*reading.envelope, WssRequest::SigningSecret()), "the signature checks out");
    FUZZ_CHECK(text.compare(0, reading.envelope->signedText.size() - 1, reading.envelope->signedText, 0,
                            reading.envelope->signedText.size() - 1) == 0,
               "the signed text is the envelope's own prefix");
    return 0;
}
