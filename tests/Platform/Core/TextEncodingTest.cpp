/*
 * Runs DecodeText over byte strings with and without a byte order mark and compares the UTF-8 it
 * returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Core/TextEncoding.h"


namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
};

}  // namespace

TEST(TextEncoding, DecodeTextConsumesTheByteOrderMarkAndConvertsWhatItSelects) {
    // The s suffix keeps embedded zero bytes, which would otherwise end the string early. The
    // UTF-32 little-endian mark begins with the UTF-16 one, so the longer match has to win.
    const DecodeCase cases[] = {
        {"utf8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
        {"no mark", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"mark alone", "\xEF\xBB\xBF", ""},
        {"mark only at the start", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"utf16 le", "\xFF\xFE" "A\0\xAC\x20"s, "A\xE2\x82\xAC"},
        {"utf16 be", "\xFE\xFF" "\0A\x20\xAC"s, "A\xE2\x82\xAC"},
        {"utf16 surrogate pair", "\xFF\xFE" "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"utf16 lone surrogate", "\xFF\xFE" "\x3D\xD8"s, "\xEF\xBF\xBD"},
        {"utf32 le", "\xFF\xFE\0\0" "A\0\0\0"s, "A"},
        {"utf32 be", "\0\0\xFE\xFF" "\0\0\0A"s, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::DecodeText(c.bytes), c.text) << c.name;
    }
}

