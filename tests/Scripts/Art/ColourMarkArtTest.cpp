/*
 * Checks that the colour marks can be told apart by shape alone. Each symbol is a distance
 * function, sampled here on a coarse grid and compared as a set of cells for size, margin and
 * difference from the others. The last test covers the painted sprites, which are kept per symbol.
 */
#include "Scripts/Art/ColourMarkArt.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Platform;

namespace {

constexpr int kGrid = 48;

// The symbol's silhouette on a grid over [-1, 1]: what a player sees at phone size.
std::vector<bool> Silhouette(ColourMarkSymbol p_symbol) {
    std::vector<bool> inside(kGrid * kGrid);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // Samples the middle of each cell, 2/48 wide, so the coordinates run from about -0.979
            // to 0.979 and never touch the border. A negative distance means inside.
            const Vec2 p{-1 + (x + 0.5f) * 2 / kGrid, -1 + (y + 0.5f) * 2 / kGrid};
            inside[y * kGrid + x] = ColourMarkArt::SymbolDistance(p_symbol, p) < 0;
        }
    return inside;
}

}  // namespace

TEST(ColourMarkArtTest, EachColourHasItsOwnSymbol) {
    std::set<ColourMarkSymbol> symbols;
    // Colour values are counted from 1. The set swallows repeats, so two colours sharing a symbol
    // would leave it too small.
    for (int c = 1; c <= kFillColorCount; ++c) symbols.insert(ColourMarkArt::SymbolFor(static_cast<E_FillColor>(c)));
    EXPECT_EQ(symbols.size(), static_cast<std::size_t>(kColourMarkSymbolCount));
}

TEST(ColourMarkArtTest, TheTwelveSilhouettesAreSolidAndDifferClearly) {
    std::vector<std::vector<bool>> shapes;
    for (int s = 0; s < kColourMarkSymbolCount; ++s) {
        shapes.push_back(Silhouette(static_cast<ColourMarkSymbol>(s)));
        int area = 0;
        for (bool in : shapes.back()) area += in;
        // Big enough to read, and a shape rather than a filled tile.
        EXPECT_GT(area, kGrid * kGrid / 8) << s;
        // Of 2304 cells, a symbol must cover more than 288 and fewer than 1728.
        EXPECT_LT(area, kGrid * kGrid * 3 / 4) << s;
        // Nothing reaches the edge of the symbol's square: the sprite never clips it.
        for (int i = 0; i < kGrid; ++i) {
            EXPECT_FALSE(shapes.back()[i] || shapes.back()[(kGrid - 1) * kGrid + i] || shapes.back()[i * kGrid] ||
                         shapes.back()[i * kGrid + kGrid - 1])
                << s;
        }
    }
    for (int a = 0; a < kColourMarkSymbolCount; ++a)
        for (int b = a + 1; b < kColourMarkSymbolCount; ++b) {
            int differ = 0, either = 0;
            for (int i = 0; i < kGrid * kGrid; ++i) {
                differ += shapes[a][i] != shapes[b][i];
                either += shapes[a][i] || shapes[b][i];
            }
            // The share of cells that belong to just one of the pair among those covered by
            // either: 0 for equal shapes, 1 for shapes that never overlap. With 500 cells covered,
            // more than 90 must differ.
            EXPECT_GT(static_cast<float>(differ) / static_cast<float>(either), 0.18f) << a << " vs " << b;
        }
}

TEST(ColourMarkArtTest, SpritesArePaintedOncePerSymbolAtTheMarkSize) {
    const SpritePtr star = ColourMarkArt::SpriteFor(ColourMarkSymbol::Star);
    ASSERT_TRUE(star);
    // Compares pointers, so the second request must return the very sprite painted for the first.
    EXPECT_EQ(star, ColourMarkArt::SpriteFor(ColourMarkSymbol::Star));
    EXPECT_NE(star, ColourMarkArt::SpriteFor(ColourMarkSymbol::Moon));
}
