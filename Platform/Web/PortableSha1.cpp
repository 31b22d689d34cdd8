// SHA-1 (FIPS 180-4) in plain C++ for the browser build, where OpenSSL is not linked; the
// interface and the hex form are those of Platform/Crypto/Sha1.h.
#include <cstring>

#include "Platform/Crypto/Sha1.h"

namespace Platform {
namespace {

// `bits` must be from 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit word.
std::uint32_t RotateSha1Word(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void Sha1Block(std::uint32_t state[5], const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        // Bytes are joined highest first whatever the machine's own order: 01 02 03 04 becomes
        // 0x01020304.
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    }
    for (int i = 16; i < 80; ++i) w[i] = RotateSha1Word(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    // The rounds work on copies because the old state is added back at the end, which chains each
    // block to the ones before it.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d), k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d, k = 0xCA62C1D6;
        }
        const std::uint32_t next = RotateSha1Word(a, 5) + f + e + k + w[i];
        // The order matters: each word takes its neighbour's value before that neighbour is
        // overwritten.
        e = d, d = c, c = RotateSha1Word(b, 30), b = a, a = next;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
}

}  // namespace

Sha1Digest Sha1(std::string_view bytes) {
    std::uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Whole 64-byte blocks are hashed in place: 150 bytes give 128 here and a rest of 22 for the
    // padded tail.
    std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) Sha1Block(state, data + at);
    std::uint8_t tail[128] = {};
    const std::size_t rest = bytes.size() - whole;
    if (rest) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 marker and the 8 length bytes need 9 bytes after the rest: 55 + 9 just fills one
    // block, while 56 needs a second.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    // The length is in bits, highest byte first: a 3-byte input ends in 24.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tailSize; at += 64) Sha1Block(state, tail + at);
    Sha1Digest digest{};
    // Words are unpacked highest byte first too: byte 5 is state[1] shifted right by 16.
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

}  // namespace Platform
