/*
 * Checks how Files turns raw bytes into UTF-8 text, and that a write either replaces a whole file
 * or leaves the old state alone. Decoding works on strings in memory, while the write tests use a
 * scoped directory on the real file system. Failures are expected as filesystem_error, with no
 * temporary left beside the target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/Runtime/Files.h"
#include "Support/ScopedDataDirectory.h"

using Platform::Files;

namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
};

}  // namespace

TEST(Files, DecodeTextConsumesTheByteOrderMarkAndConvertsWhatItSelects) {
    // The s suffix keeps the zero bytes inside the literals. The UTF-32 little-endian mark begins
    // with the UTF-16 one, FF FE, so the longer mark has to be tried first. Surrogate pair
    // example: units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in
    // UTF-8; half a pair becomes U+FFFD.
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
        EXPECT_EQ(Files::DecodeText(c.bytes), c.text) << c.name;
    }
}

TEST(Files, WriteAtomicallyReplacesTheWholeFileAndLeavesNoTemporary) {
    TestSupport::ScopedDataDirectory dir;
    const auto file = dir.Path() / "record";
    Files::WriteAtomically(file, "a much longer first content");
    // The length is given because a plain literal would end at the zero byte. Being shorter than
    // the first content, it would also show any old tail left behind.
    Files::WriteAtomically(file, std::string("sh\0rt", 5));
    EXPECT_EQ(Files::ReadAll(file), std::string("sh\0rt", 5));
    EXPECT_FALSE(std::filesystem::exists(Files::TemporaryPathFor(file)));
}

TEST(Files, AFailedWriteThrowsAndKeepsWhatWasThere) {
    TestSupport::ScopedDataDirectory dir;
    // A directory where the file should be: the rename fails after the temporary was written.
    const auto occupied = dir.Path() / "occupied";
    // The folder is not empty, so a rename cannot replace it.
    std::filesystem::create_directories(occupied / "inside");
    EXPECT_THROW(Files::WriteAtomically(occupied, "new"), std::filesystem::filesystem_error);
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    EXPECT_FALSE(std::filesystem::exists(Files::TemporaryPathFor(occupied)));
    // No folder to write into.
    EXPECT_THROW(Files::WriteAtomically(dir.Path() / "missing" / "file", "new"), std::filesystem::filesystem_error);
    EXPECT_THROW(Files::ReadAll(dir.Path() / "missing" / "file"), std::filesystem::filesystem_error);
}
