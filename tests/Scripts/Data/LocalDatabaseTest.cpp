/*
 * Pins values of the LocalDatabase lookup tables, along with the answers its functions give for
 * input outside those tables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Data/LocalDatabase.h"

using Platform::Color;

TEST(LocalDatabase, FillColoursComeFromTheTable) {
    EXPECT_EQ(LocalDatabase::GetFillColorValue(E_FillColor::red), Color(250 / 255.0f, 0, 0, 250 / 255.0f));
    EXPECT_EQ(LocalDatabase::GetFillColorValue(E_FillColor::skyBlue), Color::FromBytes(32, 161, 242, 255));
    const Color clearWhite(1, 1, 1, 0);
    EXPECT_EQ(LocalDatabase::GetFillColorValue(E_FillColor::none), clearWhite);
    // A value past the known colours gets the same transparent white as none.
    EXPECT_EQ(LocalDatabase::GetFillColorValue(static_cast<E_FillColor>(13)), clearWhite);
    EXPECT_EQ(LocalDatabase::incognito.ToColor(), Color::FromBytes(40, 40, 40, 255));
}

TEST(LocalDatabase, PourAnglesExistForFourPartsOnly) {
    EXPECT_FLOAT_EQ(LocalDatabase::GetRotationAngleWithIndex(4, 0), 90.0f);
    EXPECT_FLOAT_EQ(LocalDatabase::GetRotationAngleWithIndex(4, 4), 26.521f);
    // With five parts there is no angle table, and -1 marks the missing angle.
    EXPECT_FLOAT_EQ(LocalDatabase::GetRotationAngleWithIndex(5, 2), -1.0f);
}

TEST(LocalDatabase, HiddenColourLevels) {
    const auto& levels = LocalDatabase::incognitoLevels;
    auto hidden = [&](int level) { return std::find(levels.begin(), levels.end(), level) != levels.end(); };
    EXPECT_TRUE(hidden(5));
    EXPECT_TRUE(hidden(98));
    EXPECT_FALSE(hidden(2));
    EXPECT_FALSE(hidden(99));
    EXPECT_FALSE(hidden(100));
    // The entries run 5, 8, 11 and so on in steps of 3; 98 is 5 + 3 * 31, while 99 and 100 fall
    // between steps.
    for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(levels[k], 5 + 3 * static_cast<int>(k));
}
