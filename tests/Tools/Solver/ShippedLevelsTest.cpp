/*
 * Checks the level file in the source tree, from its line format and solvability to the tutorials
 * and the rise in difficulty. The tests share one TableCheck, made by Shipped with the default
 * options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Tools/Solver/LevelTableCheck.h"

using namespace LevelTools;

namespace {

// Binary mode keeps any '\r' visible to the test. A file that cannot be opened gives empty text,
// which the first test rejects.
std::string ShippedText() {
    std::ifstream in(std::string(DECANT_SOURCE_DIR) + "/assets/LevelsInCVS/levels100.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const TableCheck& Shipped() {
    // Checked on the first call only; later calls reuse the result.
    static const TableCheck check = CheckLevelTable(ShippedText());
    return check;
}

TEST(ShippedLevels, AllHundredAreWellFormedAndSolvable) {
    const std::string text = ShippedText();
    // A hundred lines with a newline between them and none after the last.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 99);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');

    const TableCheck& check = Shipped();
    ASSERT_EQ(check.levels.size(), 100u);
    EXPECT_TRUE(check.Ok()) << FormatTableCheck(check);
}

TEST(ShippedLevels, TheTutorialsTeachWhatTheySay) {
    const LevelCheck& first = Shipped().levels[0];
    ASSERT_EQ(first.flasks.size(), 2u);
    EXPECT_TRUE(LevelSolver::ReplayWins(first.flasks, {{0, 1}}));

    const LevelCheck& second = Shipped().levels[1];
    EXPECT_GE(second.colors, 2);
    EXPECT_LE(second.colors, 3);
    // Counts pours from a filled flask that the game refuses; the level must offer at least one.
    int refused = 0;
    for (std::size_t i = 0; i < second.flasks.size(); ++i) {
        for (std::size_t j = 0; j < second.flasks.size(); ++j) {
            if (i != j && second.flasks[i].FilledAmount() > 0 && !PlanPour(second.flasks[i], false, second.flasks[j], false)) ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(ShippedLevels, DifficultyRampsUpAndHiddenColourLevelsAreGentler) {
    const std::vector<LevelCheck>& levels = Shipped().levels;
    ASSERT_EQ(levels.size(), 100u);
    // Index 2 is level 3: the two tutorials are exempt.
    for (std::size_t i = 2; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].solve.moves.size(), 5u) << "level " << i + 1;
        EXPECT_TRUE(std::none_of(levels[i].flasks.begin(), levels[i].flasks.end(),
                                 [](const FlaskData& f) { return f.IsCompleted(); }));
    }
    double previous = 0;
    for (int block = 0; block < 5; ++block) {
        double sum = 0;
        // The first block skips the tutorials and so averages 18 levels, indexes 2 to 19; the next
        // takes 20, indexes 20 to 39.
        for (int k = std::max(2, block * 20); k < block * 20 + 20; ++k) sum += levels[static_cast<std::size_t>(k)].rating.difficulty;
        const double mean = sum / (block == 0 ? 18 : 20);
        EXPECT_GT(mean, previous) << "levels " << block * 20 + 1 << " to " << block * 20 + 20;
        previous = mean;
    }
    EXPECT_EQ(levels.back().colors, 9);
    for (int level = 5; level <= 98; level += 3) {
        double sum = 0;
        int count = 0;
        for (int k = level - 3; k <= level + 3; ++k) {
            // Leaves out the tutorials, numbers past the table and hidden-colour levels, so the
            // mean comes from ordinary neighbours at most three levels away.
            if (k < 3 || k > 100 || IsHiddenColorLevel(k)) continue;
            sum += levels[static_cast<std::size_t>(k - 1)].rating.difficulty;
            ++count;
        }
        EXPECT_LT(levels[static_cast<std::size_t>(level - 1)].rating.difficulty, sum / count) << "level " << level;
    }
}

}  // namespace
