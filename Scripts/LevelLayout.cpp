/*
 * Chooses a grid by flask count, centres each row on its own flasks, and finds the largest uniform
 * scale at which the grid fits both the margins and the screen's width.
 */
#include "Scripts/LevelLayout.h"

#include <algorithm>

namespace {
struct RowRule {
    int maxFlasks;
    int rows;
    int slots;
    float halfHeight;
};
constexpr RowRule kRules[] = {
    {6, 1, 6, 0.5f}, {8, 2, 4, 1.15f}, {10, 2, 5, 1.15f}, {12, 2, 6, 1.15f}, {15, 3, 5, 1.8f},
};
// Used above 15 flasks. It yields 18 slots, so indexes from 18 up have no spawn point.
constexpr RowRule kLargest{0, 3, 6, 1.8f};
}  // namespace

LevelLayout LevelLayout::For(int n) {
    LevelLayout layout;
    if (n <= 0) return layout;
    RowRule rule = kLargest;
    for (const RowRule& r : kRules) {
        if (n <= r.maxFlasks) {
            rule = r;
            break;
        }
    }
    layout.rows = rule.rows;
    layout.slotsPerRow = rule.slots;
    layout.halfHeight = rule.halfHeight;
    const int s = rule.slots;
    for (int r = 0; r < rule.rows; ++r) {
        const int c = std::clamp(n - r * s, 0, s);
        const float y = rule.halfHeight - (1.0f + SPACE_BETWEEN_FLASKS_V) * static_cast<float>(r);
        // Short rows still get all their slots: seven flasks fill four and three, and the last
        // point stays spare.
        for (int k = 0; k < s; ++k) {
            const float x = static_cast<float>(k) * SPACE_BETWEEN_FLASKS_H -
                            static_cast<float>(c - 1) * SPACE_BETWEEN_FLASKS_H * 0.5f;
            layout.spawnPoints.push_back({x, y});
        }
        layout.widestRow = std::max(layout.widestRow, static_cast<float>(c) * SPACE_BETWEEN_FLASKS_H);
    }
    return layout;
}

float LevelLayout::FitScale(float top, float bottom, float halfHeight, float width, float screenW, float screenH,
                            float orthographicSize, float* midPoint) {
    const float mid = (top + bottom) / 2.0f;
    if (midPoint) *midPoint = mid;
    const float heightScale = (top - mid) / halfHeight;
    const float visibleWidth = screenH > 0 ? screenW / screenH * orthographicSize * 2.0f : 0.0f;
    // Width wins when it is tighter: height scale 6, width 6 and visible width 5.625 give 0.9375.
    if (width > 0 && heightScale * width > visibleWidth) return visibleWidth / width;
    return heightScale;
}
