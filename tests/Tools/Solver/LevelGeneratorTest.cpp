/*
 * Tests the level generator mostly through the text it writes: equal seeds must give equal tables,
 * a generated table must pass CheckLevelTable, and an encoded line must parse back to the same
 * board. SmallPlan supplies a nine-level plan for the table tests.
 */
#include <gtest/gtest.h>

#include "Scripts/Data/LevelLineParser.h"
#include "Tools/Solver/LevelGenerator.h"
#include "Tools/Solver/LevelTableCheck.h"

using namespace LevelTools;

namespace {

// Gives the same order for whatever argument, so each digit of a line reads back as the colour of
// that number.
std::vector<int> Digits(int) { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }

std::vector<LevelPlanEntry> SmallPlan() {
    std::vector<LevelPlanEntry> plan = LevelGenerator::DefaultPlan(9);
    // Four candidates for each level keep the repeated table generation short.
    for (LevelPlanEntry& entry : plan) entry.candidates = 4;
    return plan;
}

TEST(LevelGenerator, TheSameSeedGivesTheSameTable) {
    const std::string first = LevelGenerator::JoinTable(LevelGenerator(11).GenerateTable(SmallPlan()));
    EXPECT_EQ(LevelGenerator::JoinTable(LevelGenerator(11).GenerateTable(SmallPlan())), first);
    EXPECT_NE(LevelGenerator::JoinTable(LevelGenerator(12).GenerateTable(SmallPlan())), first);
}

TEST(LevelGenerator, GeneratedTablesPassTheCheck) {
    const std::vector<GeneratedLevel> levels = LevelGenerator(5).GenerateTable(SmallPlan());
    CheckOptions options;
    options.rate = false;
    options.requiredLevels = 9;
    const TableCheck check = CheckLevelTable(LevelGenerator::JoinTable(levels), options);
    EXPECT_TRUE(check.Ok()) << FormatTableCheck(check);
    // Mixing is asked for from the third level on; the first two are exempt.
    for (std::size_t i = 2; i < levels.size(); ++i) {
        EXPECT_TRUE(LevelGenerator::IsWellMixed(levels[i].flasks, levels[i].plan.shapes.front())) << levels[i].line;
    }
}

TEST(LevelGenerator, LinesReadBackAsTheBoardsTheyWereWrittenFrom) {
    const LevelShape shape{9, 1, 2, 4};
    const std::vector<FlaskData> board = LevelGenerator::DealBoard(shape, 3);
    ASSERT_EQ(static_cast<int>(board.size()), shape.Flasks());
    std::vector<FlaskData> read;
    ASSERT_TRUE(LevelLineParser::ParseLine(LevelGenerator::EncodeLine(42, board), 0, Digits, read).ok);
    EXPECT_EQ(read, board);
    // The two empty slots after the colours are dropped, leaving "21", while a wholly empty flask
    // is still written, as "0".
    EXPECT_EQ(LevelGenerator::EncodeLine(3, {FlaskData({E_FillColor::pink, E_FillColor::skyBlue, E_FillColor::none,
                                                         E_FillColor::none}),
                                             FlaskData(std::vector<E_FillColor>(4, E_FillColor::none))}),
              "3,21,0");
}

}  // namespace
