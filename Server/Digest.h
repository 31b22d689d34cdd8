// Hashing, random tokens and comparison for the server, over OpenSSL's libcrypto.
//
// Sha1Hex is the envelope signature's digest (40 lowercase hex digits of the UTF-8 bytes given);
// Sha256Hex stores access tokens as hashes only; RandomHex draws from the system CSPRNG;
// ConstantTimeEquals compares secrets without leaking where they differ.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace DecantServer {

std::string Sha1Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

// p_byteCount random bytes as 2 * p_byteCount lowercase hex digits. Throws std::runtime_error when
// the system generator fails (nothing sane can be handed out then).
std::string RandomHex(std::size_t p_byteCount);

// True when both texts are equal; the time taken depends only on their lengths.
bool ConstantTimeEquals(std::string_view p_left, std::string_view p_right);

}  // namespace DecantServer
