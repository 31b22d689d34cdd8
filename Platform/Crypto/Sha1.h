// SHA-1 digests over OpenSSL. SHA-1 serves here as the message digest a peer protocol fixes, never
// as a password hash nor in new protocols.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

using Sha1Digest = std::array<std::uint8_t, 20>;

// The digest of the bytes as given (callers pass UTF-8 text).
Sha1Digest Sha1(std::string_view bytes);
// 40 lowercase hexadecimal digits, high nibble first.
std::string Sha1Hex(std::string_view bytes);

}  // namespace Platform
