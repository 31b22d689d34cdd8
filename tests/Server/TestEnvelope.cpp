/*
 * Builds the signed request text that the tests send. SignedEnvelope writes the members in a fixed
 * order, passes each key and value through EscapeForEnvelope, and hashes the result together with
 * the secret. The signature covers the exact bytes, so any change of order, spacing or escaping
 * changes it.
 */
#include "TestEnvelope.h"

#include <openssl/sha.h>

#include <cstdio>

namespace ServerTests {

std::string EscapeForEnvelope(const std::string& p_text) {
    std::string out;
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        const auto c = static_cast<unsigned char>(p_text[i]);
        char code[8];
        // Each short escape continues the outer loop, so the checks after the switch see only
        // bytes without one.
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\f': out += "\\f"; continue;
            case '\b': out += "\\b"; continue;
            default: break;
        }
        if (c < 0x20) {
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else if (c == 0xc2 && i + 1 < p_text.size() && static_cast<unsigned char>(p_text[i + 1]) == 0x85) {
            // U+0085 is the UTF-8 pair c2 85; the extra step skips its second byte. A c2 at the
            // end of the text is copied raw.
            out += "\\u0085";
            ++i;
        } else if (c == 0xe2 && i + 2 < p_text.size() && static_cast<unsigned char>(p_text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(p_text[i + 2]) == 0xa8 || static_cast<unsigned char>(p_text[i + 2]) == 0xa9)) {
            out += static_cast<unsigned char>(p_text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string LocalRequestTime(std::time_t p_moment) {
    std::tm fields{};
    localtime_r(&p_moment, &fields);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    return text;
}

std::string SignedEnvelope(const std::string& p_request, int p_requestId, const Parameters& p_parameters,
                           const std::string& p_secret, const std::string& p_requestTime) {
    const auto member = [](const std::string& p_key, const std::string& p_value) {
        return "\"" + EscapeForEnvelope(p_key) + "\":\"" + EscapeForEnvelope(p_value) + "\"";
    };
    std::string text = "{" + member("request", p_request);
    for (const auto& [key, value] : p_parameters) text += "," + member(key, value);
    text += "," + member("request_id", std::to_string(p_requestId));
    text += "," + member("request_time", p_requestTime);
    text += "}";

    // The hash covers the object with its closing brace, followed by the secret. Only afterwards
    // is the brace taken off, to append request_signature, which is therefore not part of the
    // signed bytes.
    const std::string signedBytes = text + p_secret;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(signedBytes.data()), signedBytes.size(), digest);
    std::string hex;
    for (const unsigned char byte : digest) {
        // Two hex digits and a terminator per byte, so the 20-byte digest gives 40 characters.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    text.pop_back();
    return text + "," + member("request_signature", hex) + "}";
}

}  // namespace ServerTests
