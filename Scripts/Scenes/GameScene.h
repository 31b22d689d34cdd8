// "GameScene", built in code: the camera, the night-sky background with its stars and sparkles,
// the dark underlay behind the result, the level's margin markers, the flask pool, the level
// controller and the sound manager. Loaded afresh for every level; the level controller lays the
// level in play out when it starts.
//
// The margin markers are the game screen overlay's (MainGameCanvasManager): the top one under the
// title and item buttons, the bottom one 300 canvas units above the bottom edge of the safe area
// (460 when the level shows the skip button). Without the overlay the scene builds its own there.
#pragma once

#include <string_view>

#include "Platform/Core/Math.h"

class LevelsDataScriptable;

namespace GameScene {
inline constexpr std::string_view kName = "GameScene";
inline constexpr float kOrthographicSize = 5.0f;
inline constexpr float kTopMarginFromTop = 470.0f;
inline constexpr float kBottomMargin = 300.0f;
inline constexpr float kBottomMarginWithSkipButton = 460.0f;
// The background gradient, bottom to top.
inline constexpr Platform::Color kSkyBottom = Platform::Color::FromBytes(12, 18, 58);
inline constexpr Platform::Color kSkyTop = Platform::Color::FromBytes(58, 26, 94);

// Registers the builder under kName.
void Register();
// Builds the scene into the current world (what the registered builder runs), laying out the
// data manager's level state.
void Build();
// The same over the given level state (benchmarks and tools that run without the boot).
void Build(LevelsDataScriptable* p_levels);
}  // namespace GameScene
