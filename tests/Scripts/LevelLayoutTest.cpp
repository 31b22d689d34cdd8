/*
 * Checks the grid that LevelLayout::For works out for a flask count, and the scale FitScale picks
 * to fit it between two margins. Typical counts go through ExpectLayout, which compares every
 * slot; the later tests look at the counts where rows or slots change, at zero and negative
 * counts, and at the width limit.
 */
#include <gtest/gtest.h>

#include "Scripts/LevelLayout.h"

namespace {
struct RowCase {
    int flasks;
    int rows;
    int slots;
    float halfHeight;
    // Slots past the last flask are listed too: four flasks centre on -0.6 to 0.6, and the row
    // runs on to 1.4.
    std::vector<std::vector<float>> xsPerRow;  // every slot's x, row by row
    std::vector<float> ys;
    // Counts flasks, not slots: four flasks at 0.4 apart give 1.6, although the row has six slots.
    float width;
};

void ExpectLayout(const RowCase& c) {
    SCOPED_TRACE(c.flasks);
    const LevelLayout layout = LevelLayout::For(c.flasks);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.slotsPerRow, c.slots);
    EXPECT_FLOAT_EQ(layout.halfHeight, c.halfHeight);
    EXPECT_NEAR(layout.widestRow, c.width, 1e-5);
    // Asserted, because the loops below index spawnPoints and would read past the end of a shorter
    // list.
    ASSERT_EQ(layout.spawnPoints.size(), static_cast<std::size_t>(c.rows * c.slots));
    for (int r = 0; r < c.rows; ++r) {
        for (int k = 0; k < c.slots; ++k) {
            // Slots lie row after row: with five slots a row, row 2, slot 1 is index 11.
            const auto& p = layout.spawnPoints[static_cast<std::size_t>(r * c.slots + k)];
            EXPECT_NEAR(p.x, c.xsPerRow[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], 1e-5) << r << "," << k;
            EXPECT_NEAR(p.y, c.ys[static_cast<std::size_t>(r)], 1e-5);
        }
    }
}
}  // namespace

TEST(LevelLayout, GridsForTypicalFlaskCounts) {
    const std::vector<RowCase> cases = {
        {4, 1, 6, 0.5f, {{-0.6f, -0.2f, 0.2f, 0.6f, 1.0f, 1.4f}}, {0.5f}, 1.6f},
        {7, 2, 4, 1.15f, {{-0.6f, -0.2f, 0.2f, 0.6f}, {-0.4f, 0.0f, 0.4f, 0.8f}}, {1.15f, -0.15f}, 1.6f},
        {13, 3, 5, 1.8f,
         {{-0.8f, -0.4f, 0, 0.4f, 0.8f}, {-0.8f, -0.4f, 0, 0.4f, 0.8f}, {-0.4f, 0, 0.4f, 0.8f, 1.2f}},
         {1.8f, 0.5f, -0.8f}, 2.0f},
        {16, 3, 6, 1.8f,
         {{-1.0f, -0.6f, -0.2f, 0.2f, 0.6f, 1.0f}, {-1.0f, -0.6f, -0.2f, 0.2f, 0.6f, 1.0f},
          {-0.6f, -0.2f, 0.2f, 0.6f, 1.0f, 1.4f}},
         {1.8f, 0.5f, -0.8f}, 2.4f},
    };
    for (const auto& c : cases) ExpectLayout(c);
}

TEST(LevelLayout, RowChoiceAtEveryBoundary) {
    struct Case { int n, rows, slots; };
    // One row always has six slots; with more rows the slots are the flasks divided by the rows,
    // rounded up, so 9 in two rows gives 5.
    for (const Case& c : {Case{1, 1, 6}, Case{6, 1, 6}, Case{8, 2, 4}, Case{9, 2, 5}, Case{10, 2, 5}, Case{11, 2, 6},
                          Case{12, 2, 6}, Case{15, 3, 5}, Case{18, 3, 6}}) {
        const LevelLayout layout = LevelLayout::For(c.n);
        EXPECT_EQ(layout.rows, c.rows) << c.n;
        EXPECT_EQ(layout.slotsPerRow, c.slots) << c.n;
    }
}

TEST(LevelLayout, NoFlasksMeansOneRowAndNoSlot) {
    const LevelLayout layout = LevelLayout::For(0);
    EXPECT_EQ(layout.rows, 1);
    EXPECT_FLOAT_EQ(layout.halfHeight, 0.5f);
    EXPECT_TRUE(layout.spawnPoints.empty());
    EXPECT_TRUE(LevelLayout::For(-3).spawnPoints.empty());
}

TEST(LevelLayout, ScaleFitsTheWidthWhenTheHeightWouldOverflowIt) {
    float mid = 0;
    // Margins at 3 and -2, half-height 0.5, orthographic size 5 on 9:16: height scale 5 and
    // visible width 5.625; a row of six (2.4 wide) would be 12 wide, so the width decides.
    EXPECT_FLOAT_EQ(LevelLayout::FitScale(3, -2, 0.5f, 2.4f, 1080, 1920, 5, &mid), 2.34375f);
    // The midpoint of the margins, (3 + -2) / 2, comes back through the last pointer, which may be
    // left out.
    EXPECT_FLOAT_EQ(mid, 0.5f);
    // A narrow grid keeps the height scale.
    EXPECT_FLOAT_EQ(LevelLayout::FitScale(3, -2, 0.5f, 1.0f, 1080, 1920, 5), 5.0f);
}
