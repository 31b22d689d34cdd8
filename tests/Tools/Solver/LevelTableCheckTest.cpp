/*
 * Feeds small hand-written tables to CheckLevelTable and looks at the verdict in Ok() and the
 * wording of FormatTableCheck. Quick switches the rating off and lowers the required number of
 * levels, so that a one-line table fails for its own fault and not for being short.
 */
#include <gtest/gtest.h>

#include "Tools/Solver/LevelTableCheck.h"

using namespace LevelTools;

namespace {

CheckOptions Quick(int requiredLevels = 1) {
    CheckOptions options;
    options.rate = false;
    options.requiredLevels = requiredLevels;
    return options;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct BadLevel {
    const char* name;
    const char* line;
    const char* fragment;
};

class MalformedLevels : public testing::TestWithParam<BadLevel> {};

TEST_P(MalformedLevels, FailTheCheck) {
    const TableCheck check = CheckLevelTable(GetParam().line, Quick());
    // A bad level is still listed, whereas a format error leaves the list empty.
    ASSERT_EQ(check.levels.size(), 1u);
    EXPECT_FALSE(check.Ok());
    EXPECT_NE(FormatTableCheck(check).find(GetParam().fragment), std::string::npos) << FormatTableCheck(check);
}

// In "1,1112,2222,0" colour 1 appears three times, hence "fills 3 slots".
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedLevels,
    testing::Values(BadLevel{"gap", "1,1101,1,0", "empty slot below a filled one"},
                    BadLevel{"miscounted", "1,1112,2222,0", "fills 3 slots"},
                    BadLevel{"no_flasks", "1", "no flasks"},
                    BadLevel{"no_liquid", "1,0,0", "no liquid"},
                    BadLevel{"already_solved", "1,1111,0", "already solved"},
                    BadLevel{"too_many_flasks", "1,1212,2121,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "17 flasks"},
                    BadLevel{"unsolvable", "1,1212,2121", "unsolvable"}),
    [](const testing::TestParamInfo<BadLevel>& info) { return std::string(info.param.name); });

TEST(LevelTableCheck, FormatErrorsAndShortTablesFailTheWholeTable) {
    const TableCheck crlf = CheckLevelTable("1,11,11\r\n2,11,11", Quick());
    EXPECT_TRUE(crlf.levels.empty());
    EXPECT_FALSE(crlf.Ok());
    EXPECT_NE(FormatTableCheck(crlf).find("carriage return"), std::string::npos);

    // Both levels are fine; only the demand for 100 fails this table, as the same text passes with
    // 2.
    const TableCheck shortTable = CheckLevelTable("1,11,11\n2,1212,2121,0,0", Quick(100));
    EXPECT_EQ(shortTable.levels.size(), 2u);
    EXPECT_FALSE(shortTable.Ok());
    EXPECT_TRUE(CheckLevelTable("1,11,11\n2,1212,2121,0,0", Quick(2)).Ok());
}

}  // namespace
