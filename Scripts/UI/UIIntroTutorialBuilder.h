// Builds the intro tutorial as scene data: the tutorial's overlay object with its instruction
// line under a canvas, and its pieces among the flasks (the hand and the marker templates) as a
// world object of their own that the tutorial owns.
//
// The instruction line sits in the band between the top margin of the level's layout (under the
// title and the item buttons) and the flasks: its centre TOP_OFFSET canvas units below the top of
// its parent's rectangle, so give it a parent that spans the safe area. Quicksand Bold, white with
// a soft dark shadow, one line.
#pragma once

#include "Platform/Core/Math.h"

class UIIntroTutorial;
class IntroTutorial3dElements;

namespace Platform {
class GameObject;
}

namespace IntroTutorialLook {
inline constexpr float TOP_OFFSET = 432.0f;
inline constexpr float FONT_SIZE = 46.0f;
inline constexpr Platform::Vec2 LINE_SIZE{1040.0f, 90.0f};
// Above the flasks (100, 195 while pouring), below the result's underlay (400).
inline constexpr int SORTING_ORDER = 300;
}  // namespace IntroTutorialLook

// The tutorial's overlay under canvasRoot (a canvas or any rectangle under one); its 3d elements
// are a root object of the world, kept across scene loads when the canvas is.
UIIntroTutorial& BuildIntroTutorialOverlay(Platform::GameObject& canvasRoot);
// The hand and the marker templates alone (tests, diagnostic scenes).
IntroTutorial3dElements& BuildIntroTutorial3dElements();
