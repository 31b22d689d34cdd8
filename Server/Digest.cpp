/*
 * Wraps libcrypto's one-shot digest, random generator and comparison, and gives bytes out as
 * lowercase hex. The two hash functions differ only in the digest type they hand to one helper,
 * and hashes and random tokens share one hex writer, so their texts have two digits per byte.
 */
#include "Server/Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace DecantServer {
namespace {

std::string ToHex(const unsigned char* p_bytes, std::size_t p_count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(p_count * 2);
    for (std::size_t i = 0; i < p_count; ++i) {
        // The high four bits go first: byte 0xa7 gives "a7".
        text.push_back(kDigits[p_bytes[i] >> 4]);
        text.push_back(kDigits[p_bytes[i] & 0x0f]);
    }
    return text;
}

std::string DigestHex(const EVP_MD* p_type, std::string_view p_bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(p_bytes.data(), p_bytes.size(), digest, &length, p_type, nullptr) != 1) {
        throw std::runtime_error("EVP_Digest failed");
    }
    return ToHex(digest, length);
}

}  // namespace

std::string Sha1Hex(std::string_view bytes) { return DigestHex(EVP_sha1(), bytes); }

std::string Sha256Hex(std::string_view bytes) { return DigestHex(EVP_sha256(), bytes); }

std::string RandomHex(std::size_t p_byteCount) {
    std::vector<unsigned char> bytes(p_byteCount);
    // With a count of 0 the generator is not called and the result is an empty text. RAND_bytes
    // takes an int, so the count must fit in one.
    if (p_byteCount > 0 && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the system random generator failed");
    }
    return ToHex(bytes.data(), bytes.size());
}

bool ConstantTimeEquals(std::string_view p_left, std::string_view p_right) {
    // CRYPTO_memcmp takes one length for both sides, so sizes must be known equal first.
    if (p_left.size() != p_right.size()) return false;
    if (p_left.empty()) return true;
    return CRYPTO_memcmp(p_left.data(), p_right.data(), p_left.size()) == 0;
}

}  // namespace DecantServer
