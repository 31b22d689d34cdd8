/*
 * Builds the envelope text in one pass over the members, in the order they are given. Write adds
 * the punctuation and sends keys and present values through AppendQuoted, which works on single
 * UTF-8 bytes and looks ahead only for the multi-byte characters it must escape.
 */
#include "Scripts/API/EnvelopeWriter.h"

namespace {
// Takes four bits per digit, highest first: 0x2028 gives 2, 0, 2, 8 and 0x1f gives 0, 0, 1, f.
// Bits above the lowest sixteen are dropped.
void AppendUnicodeEscape(std::string& out, unsigned code) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    out.push_back(kDigits[(code >> 12) & 0xF]);
    out.push_back(kDigits[(code >> 8) & 0xF]);
    out.push_back(kDigits[(code >> 4) & 0xF]);
    out.push_back(kDigits[code & 0xF]);
}
}  // namespace

void EnvelopeWriter::AppendQuoted(std::string& p_out, std::string_view p_text) {
    p_out.push_back('"');
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        // Where char is signed, a byte such as 0xC2 would be negative and count as below 0x20
        // without this cast.
        const auto byte = static_cast<unsigned char>(p_text[i]);
        switch (byte) {
            case '"': p_out += "\\\""; continue;
            case '\\': p_out += "\\\\"; continue;
            case '\t': p_out += "\\t"; continue;
            case '\n': p_out += "\\n"; continue;
            case '\r': p_out += "\\r"; continue;
            case '\f': p_out += "\\f"; continue;
            case '\b': p_out += "\\b"; continue;
            default: break;
        }
        if (byte < 0x20) {
            AppendUnicodeEscape(p_out, byte);
            continue;
        }
        // U+0085 is C2 85 in UTF-8; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (byte == 0xC2 && i + 1 < p_text.size() && static_cast<unsigned char>(p_text[i + 1]) == 0x85) {
            AppendUnicodeEscape(p_out, 0x0085);
            i += 1;
            continue;
        }
        // The length test keeps the look-ahead inside the text; a sequence cut off at the end is
        // copied as it is.
        if (byte == 0xE2 && i + 2 < p_text.size() && static_cast<unsigned char>(p_text[i + 1]) == 0x80) {
            const auto third = static_cast<unsigned char>(p_text[i + 2]);
            if (third == 0xA8 || third == 0xA9) {
                AppendUnicodeEscape(p_out, third == 0xA8 ? 0x2028 : 0x2029);
                i += 2;
                continue;
            }
        }
        p_out.push_back(static_cast<char>(byte));
    }
    p_out.push_back('"');
}

std::string EnvelopeWriter::Write(const EnvelopeMembers& p_members) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : p_members) {
        if (!first) out.push_back(',');
        first = false;
        AppendQuoted(out, key);
        out.push_back(':');
        // Present but empty text is written as "", which differs from null.
        if (value) {
            AppendQuoted(out, *value);
        } else {
            out += "null";
        }
    }
    out.push_back('}');
    return out;
}
