// The game screen's overlay canvas, built in code with the boot scene and kept across scene
// loads: a dark underlay over the whole window, and inside the safe area the level title, the
// top panel's three item buttons with their badges and loading spinners, the skip button, the
// result screen (a title card, the next-level button, confetti) and the two markers between which
// the level controller lays the flasks out, the hint bulb with the dead-end notice, and the settings
// gear with its panel. Canvas units: 1080 x 1920 reference, phones fit its
// width, tablets and landscape windows its height.
//
// Layout, from the safe area's top: the title's middle 110 units down, the item buttons' middle
// 280 down, the flasks' top marker 470 down (room for a lifted flask of the top row to rise
// without touching the buttons). The bottom marker stands 300 above the safe area's
// bottom (460 with the skip button, whose middle is 380 up); the strip below it is the banner's.
// The result card and button sit above and below the middle of the screen, where the flasks
// gather for the result.
#pragma once

class MainGameCanvasManager;

namespace GameCanvas {
inline constexpr float kTitleFromTop = 110.0f;
// Wide enough for "LEVEL 100"; the corners beside it hold the hint button and the settings gear.
inline constexpr float kTitleWidth = 700.0f;
inline constexpr float kItemButtonsFromTop = 280.0f;
inline constexpr float kTopLevelLimitFromTop = 470.0f;
inline constexpr float kSkipButtonFromBottom = 380.0f;
inline constexpr float kItemButtonSize = 168.0f;
inline constexpr float kItemButtonSpacing = 236.0f;
inline constexpr int kSortingOrder = 10;

// Builds the overlay into the current world, marked to survive scene loads, and returns its
// manager (also MainGameCanvasManager::Instance).
MainGameCanvasManager& Build();
}  // namespace GameCanvas
