/*
 * Compares ToSha1::Sha1Sum with known digests, including one for a two-byte UTF-8 character, where
 * a byte-order mark or another encoding of the text would give a different result.
 */
#include <gtest/gtest.h>

#include "Scripts/Util/ToSha1.h"

TEST(ToSha1, GivesFortyLowercaseHexDigitsOfTheUtf8Bytes) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const std::vector<Case> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"\xC3\xA9", "bf15be717ac1b080b4f1c456692825891ff5073d"},  // "é" as UTF-8, no byte-order mark
    };
    for (const Case& c : cases) EXPECT_EQ(ToSha1::Sha1Sum(c.text), c.digest) << c.text;
}
