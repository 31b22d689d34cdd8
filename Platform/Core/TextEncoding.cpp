/*
 * Converts between stored bytes, UTF-8 and code points. DecodeText looks at the leading mark and
 * hands UTF-16 or UTF-32 input to a converter, which assembles units from single bytes and passes
 * each code point to AppendUtf8. That function replaces surrogates and values that are too large,
 * so the converters need no range checks of their own. DecodeUtf8 works in the opposite direction
 * and shares no state with them.
 */
#include "Platform/Core/TextEncoding.h"

#include <cstdint>

namespace Platform {
namespace {

// Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
// signed, which would set the high bits of a combined unit.
std::uint32_t Byte(const std::string& bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

std::string FromUtf16(const std::string& bytes, std::size_t start, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        return bigEndian ? (Byte(bytes, i) << 8) | Byte(bytes, i + 1) : Byte(bytes, i) | (Byte(bytes, i + 1) << 8);
    };
    std::size_t i = start;
    while (i + 1 < bytes.size()) {
        std::uint32_t first = unit(i);
        i += 2;
        // A high surrogate is joined only with a low one right after it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. If the next unit is something else, i is not moved past
        // it, so that unit is decoded on its own in the next turn.
        if (first >= 0xD800 && first <= 0xDBFF && i + 1 < bytes.size()) {
            const std::uint32_t second = unit(i);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                i += 2;
                AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, first);  // a lone surrogate becomes U+FFFD
    }
    if (i < bytes.size()) AppendUtf8(out, 0xFFFD);  // odd trailing byte
    return out;
}

std::string FromUtf32(const std::string& bytes, std::size_t start, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = start;
    for (; i + 3 < bytes.size(); i += 4) {
        const std::uint32_t value =
            bigEndian ? (Byte(bytes, i) << 24) | (Byte(bytes, i + 1) << 16) | (Byte(bytes, i + 2) << 8) | Byte(bytes, i + 3)
                      : Byte(bytes, i) | (Byte(bytes, i + 1) << 8) | (Byte(bytes, i + 2) << 16) | (Byte(bytes, i + 3) << 24);
        AppendUtf8(out, value);
    }
    // One to three bytes left over become a single U+FFFD.
    if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

bool HasPrefix(const std::string& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::string_view(bytes).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeText(std::string bytes) {
    // Order matters: the UTF-32 LE mark begins with the UTF-16 LE one.
    if (HasPrefix(bytes, kUtf8ByteOrderMark)) return bytes.substr(kUtf8ByteOrderMark.size());
    // The explicit length is needed: a view built from the literal alone would end at its first
    // zero byte.
    if (HasPrefix(bytes, std::string_view("\xFF\xFE\x00\x00", 4))) return FromUtf32(bytes, 4, false);
    if (HasPrefix(bytes, std::string_view("\x00\x00\xFE\xFF", 4))) return FromUtf32(bytes, 4, true);
    if (HasPrefix(bytes, "\xFF\xFE")) return FromUtf16(bytes, 2, false);
    if (HasPrefix(bytes, "\xFE\xFF")) return FromUtf16(bytes, 2, true);
    return bytes;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // For example, U+20AC takes this branch and comes out as E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // extra is the number of continuation bytes the lead byte announces; code starts with the
        // lead's payload bits and gains six more from each continuation byte.
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are looked at again: E2 41 gives
        // U+FFFD and then 'A', while a cut-off E2 82 at the end gives two U+FFFD, one for each
        // byte.
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace Platform
