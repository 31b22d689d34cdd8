// The presentation layer's diagnostic scene: a game screen made only of what this layer offers.
// The showcase has a night-sky background with pulsing stars, flasks holding liquid at several
// tilts (each clipped by its mask), a lifted flask with its glow, a completed one glowing and
// bursting particles, a hidden part with its "?", a pour whose flask is drawn in front of the
// receiver by its sorting group, a title, item buttons with drawn icons and badges in their
// normal, pressed and disabled states, and confetti. The grid variant lays out any number of
// flasks (four parts each, masks, labels) for benchmarks.
//
// Scenes are registered by name ("DiagnosticShowcase", "DiagnosticGrid") and built by the scene
// manager, so they can be loaded in a window or headless alike.
#pragma once

#include <vector>

#include "Platform/Core/Math.h"

namespace Platform {

struct DiagnosticPalette {
    std::vector<Color> liquids;  // at least one colour
    Color hidden = Color::FromBytes(40, 40, 40);
};

class DiagnosticScene {
public:
    // Builds the showcase into the current world (a camera, the background, flasks, UI).
    static void BuildShowcase(const DiagnosticPalette& palette);
    // Builds `flasks` flasks in rows of up to six, each with four parts and a label.
    static void BuildGrid(const DiagnosticPalette& palette, int flasks);
    // Only the camera: a frame that clears and presents.
    static void BuildEmpty();
    // Registers both scenes with the scene manager under the names above.
    static void Register(const DiagnosticPalette& palette, int gridFlasks = 18);
};

}  // namespace Platform
