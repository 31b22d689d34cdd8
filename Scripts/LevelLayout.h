// The grid a level's flasks are laid out on, and the scale that fits it to the screen.
//
// Local units: a flask is one unit tall with its origin at the mouth and its body below. Slots of a
// row lie 0.4 apart and rows 1.3 apart (a flask plus a 0.3 gap); the row origins are centred on
// local height 0.5 so that the grid's bodies are centred on local height 0. Rows are filled top
// first; the last row holds the remainder, centred on its own count, its spare slots to the right.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"

struct LevelLayout {
    static constexpr float SPACE_BETWEEN_FLASKS_H = 0.4f;
    static constexpr float SPACE_BETWEEN_FLASKS_V = 0.3f;

    int rows = 1;
    int slotsPerRow = 0;
    float halfHeight = 0.5f;                 // half the grid's height in local units
    float widestRow = 0;                     // count x 0.4 of the widest row
    std::vector<Platform::Vec2> spawnPoints; // every slot of every row, row by row

    // The layout for n flasks (n <= 0: one row, no slot).
    static LevelLayout For(int p_numberOfFlasks);

    // The scale at which a grid of the given half-height and width fits between the margins'
    // world heights and within the visible width; *p_midPoint receives the margins' midpoint.
    static float FitScale(float p_topWorldY, float p_bottomWorldY, float p_halfHeight, float p_width,
                          float p_screenWidthPixels, float p_screenHeightPixels, float p_orthographicSize,
                          float* p_midPoint = nullptr);
};
