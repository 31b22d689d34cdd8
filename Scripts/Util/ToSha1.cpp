#include "Scripts/Util/ToSha1.h"

#include "Platform/Crypto/Sha1.h"

std::string ToSha1::Sha1Sum(std::string_view p_text) {
    std::string digest = Platform::Sha1Hex(p_text);
    // At least 32 digits; a SHA-1 digest always has 40, so this never pads.
    if (digest.size() < 32) digest.insert(0, 32 - digest.size(), '0');
    return digest;
}
