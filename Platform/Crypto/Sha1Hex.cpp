// The digest as lowercase hex, whichever SHA-1 the build links (OpenSSL's, or the portable one of
// the browser build).
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Crypto/Sha1.h"

namespace Platform {

std::string Sha1Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const Sha1Digest digest = Sha1(bytes);
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

}  // namespace Platform
