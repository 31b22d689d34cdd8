/*
 * Checks how text becomes level data: one line through LevelLineParser::ParseLine, a whole text
 * through ParseLevelTable, and the colour mapping that both receive as a function. Expected
 * colours are worked out by calling GetMappingFunction with the level number written in the line,
 * so the tests rely on that function giving the same mapping for the same number. The final test
 * feeds a parsed table to TestLevelsStructure and reads its verdict from the log.
 */
#include <gtest/gtest.h>

#include <set>

#include "Platform/Core/Log.h"
#include "Scripts/Data/CreateLevelsFromCvs.h"
#include "Scripts/Data/LevelLineParser.h"
#include "Support/LogCapture.h"

using Platform::LogCapture;
using Platform::LogType;

namespace {

constexpr E_FillColor N = E_FillColor::none;

// Parses a line as the one at position 0 and hands back the flasks. The result with its error is
// copied out only when the caller passes a pointer.
std::vector<FlaskData> Parse(std::string_view line, LevelLineResult* result = nullptr) {
    std::vector<FlaskData> flasks;
    const LevelLineResult r = LevelLineParser::ParseLine(line, 0, &CreateLevelsFromCvs::GetMappingFunction, flasks);
    if (result) *result = r;
    return flasks;
}

// Translates a digit from the line into the colour the mapping assigns to it, using the digit as
// index.
E_FillColor M(const std::vector<int>& mapping, int digit) { return static_cast<E_FillColor>(mapping[static_cast<std::size_t>(digit)]); }

TEST(LevelLineParser, RightmostDigitIsTheBottomSlotAndShortFieldsArePadded) {
    const std::vector<int> m = CreateLevelsFromCvs::GetMappingFunction(1);
    const std::vector<FlaskData> flasks = Parse("1,1234,5");
    ASSERT_EQ(flasks.size(), 2u);
    // The text is read backwards: in 1234 the 4 lands in slot 0, the bottom, and the 1 in slot 3.
    // The lone 5 fills slot 0 and the other three slots become none.
    EXPECT_EQ(flasks[0].fill, (std::vector<E_FillColor>{M(m, 4), M(m, 3), M(m, 2), M(m, 1)}));
    EXPECT_EQ(flasks[1].fill, (std::vector<E_FillColor>{M(m, 5), N, N, N}));
}

TEST(LevelLineParser, OnlyTheFirstFourCharactersCount) {
    const std::vector<int> m = CreateLevelsFromCvs::GetMappingFunction(3);
    const std::vector<FlaskData> flasks = Parse("3,12345");
    ASSERT_EQ(flasks.size(), 1u);
    // The 5 of 12345 is cut off before the reversal, so the bottom slot holds the 4 and not the 5.
    EXPECT_EQ(flasks[0].fill, (std::vector<E_FillColor>{M(m, 4), M(m, 3), M(m, 2), M(m, 1)}));
}

TEST(LevelLineParser, BlankFieldsMakeNoFlask) {
    // Of the five fields after the level number, two are empty and one holds blanks only; 1122 and
    // 2211 remain.
    EXPECT_EQ(Parse("4,1122,,  ,2211,").size(), 2u);
    LevelLineResult result;
    EXPECT_TRUE(Parse("9", &result).empty());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.levelNumber, 9);
}

// The mapping re-seeds the shared generator, so a line that makes no flask must not draw one.
TEST(LevelLineParser, TheMappingIsDrawnOnlyForALineWithFlasks) {
    // The draws column expects one mapping per line however many flasks it has: three flasks still
    // give 1, and a line of blank fields gives 0.
    const struct {
        const char* line;
        int draws;
    } cases[] = {{"4", 0}, {"4,,  ,", 0}, {"4,,12", 1}, {"4,1122,2211,12", 1}};
    for (const auto& c : cases) {
        int draws = 0;
        const LevelColorMapping counting = [&](int p_level) {
            ++draws;
            return CreateLevelsFromCvs::GetMappingFunction(p_level);
        };
        std::vector<FlaskData> flasks;
        EXPECT_TRUE(LevelLineParser::ParseLine(c.line, 0, counting, flasks).ok) << c.line;
        EXPECT_EQ(draws, c.draws) << c.line;
    }
}

TEST(LevelLineParser, LevelNumberAcceptsBlanksAndASign) {
    LevelLineResult result;
    Parse(" +7 ,1", &result);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.levelNumber, 7);
    Parse("-12,1", &result);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.levelNumber, -12);
}

// The name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores and requires each to be unique.
struct BadLine {
    const char* name;
    const char* line;
    const char* fragment;  // what the error says
};

class LevelLineFormatErrors : public testing::TestWithParam<BadLine> {};

TEST_P(LevelLineFormatErrors, AreReported) {
    LevelLineResult result;
    Parse(GetParam().line, &result);
    EXPECT_FALSE(result.ok);
    // Only a fragment is searched for, so the wording around it may change without breaking the
    // cases.
    EXPECT_NE(result.error.find(GetParam().fragment), std::string::npos) << result.error;
}

// A blank is an error next to a digit, although a field of blanks alone is skipped. 2147483648 is
// one more than a 32-bit int can hold. The carriage return in the last case is the third character
// of its field, hence within the four that are read.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelLineFormatErrors,
    testing::Values(BadLine{"letter_in_flask", "1,12a4", "'a' is not a decimal digit"},
                    BadLine{"blank_inside_flask", "1, 12", "a blank is not a decimal digit"},
                    BadLine{"empty_line", "", "empty"},
                    BadLine{"empty_level_number", ",1234", "no level number"},
                    BadLine{"word_as_level_number", "one,1234", "\"one\" is not an integer"},
                    BadLine{"level_number_overflow", "2147483648,1", "not an integer"},
                    // A carriage return is a character of the field like any other.
                    BadLine{"carriage_return", "1,11,11\r", "carriage return"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(LevelLineParser, ACarriageReturnPastTheFourthCharacterIsIgnored) {
    LevelLineResult result;
    // Here the carriage return is the fifth character, after 1111, so it falls outside the four
    // that count.
    EXPECT_EQ(Parse("1,1111\r", &result).size(), 1u);
    EXPECT_TRUE(result.ok);
}

TEST(LevelTable, LinePositionDecidesTheLevelAndReadingStopsAtTheFirstError) {
    const LevelTableParse table = ParseLevelTable("7,11,11\n1,12,21\n2,1x\n3,11,11", &CreateLevelsFromCvs::GetMappingFunction);
    // The count covers the whole text, including the line after the error that is not parsed.
    EXPECT_EQ(table.lineCount, 4);
    ASSERT_EQ(table.levels.size(), 2u);  // the lines before the bad one stay
    EXPECT_EQ(table.levelNumbers, (std::vector<int>{7, 1}));
    const std::vector<int> seven = CreateLevelsFromCvs::GetMappingFunction(7);
    // Index 0 holds the line numbered 7: the position gives the place in the table, while the
    // written number selects the colours.
    EXPECT_EQ(table.levels[0].flasksData[0].fill[0], M(seven, 1));
    // Line positions count from 0, so 2 means the third line, the one with 1x.
    EXPECT_EQ(table.errorLine, 2);
}

TEST(LevelTable, AFinalLineFeedIsAnEmptyLastLine) {
    const LevelTableParse table = ParseLevelTable("1,11,11\n", &CreateLevelsFromCvs::GetMappingFunction);
    EXPECT_EQ(table.levels.size(), 1u);
    EXPECT_EQ(table.errorLine, 1);
}

TEST(GetMappingFunction, IsDeterministicAndDrawsNineDifferentColours) {
    std::set<std::vector<int>> distinct;
    for (int level = -3; level <= 200; ++level) {
        const std::vector<int> mapping = CreateLevelsFromCvs::GetMappingFunction(level);
        ASSERT_EQ(mapping.size(), 10u);
        EXPECT_EQ(mapping[0], 0);
        // Index 0 is left out because digit 0 maps to 0. A set of nine from nine entries means
        // that no colour repeats.
        const std::set<int> colours(mapping.begin() + 1, mapping.end());
        EXPECT_EQ(colours.size(), 9u);
        EXPECT_GE(*colours.begin(), 1);
        EXPECT_LE(*colours.rbegin(), 12);
        EXPECT_EQ(CreateLevelsFromCvs::GetMappingFunction(level), mapping);
        distinct.insert(mapping);
    }
    // The loop covers 204 levels, so up to 13 may share a mapping with another level before this
    // fails.
    EXPECT_GT(distinct.size(), 190u);
}

TEST(TestLevelsStructure, WritesOneLinePerMiscountedColour) {
    // The reader is used without a game object or a routine, since the check works on levelsData,
    // which is assigned directly.
    CreateLevelsFromCvs reader;
    const LevelTableParse table =
        ParseLevelTable("1,1122,2211\n2,1112,2222\n3,11,11", &CreateLevelsFromCvs::GetMappingFunction);
    reader.levelsData = table.levels;
    LogCapture log;
    reader.TestLevelsStructure();
    // Level 2 holds colour 1 three times and colour 2 five times.
    EXPECT_EQ(log.Lines(LogType::Error), (std::vector<std::string>{"Error in level: 2 ", "Error in level: 2 "}));
}

}  // namespace
