#include "Platform/Crypto/Sha1.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Platform {

Sha1Digest Sha1(std::string_view bytes) {
    Sha1Digest digest{};
    unsigned int length = 0;
    // EVP_Digest is the one-shot form; it only fails when the library itself is broken.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-1 digest failed in OpenSSL");
    }
    return digest;
}

}  // namespace Platform
