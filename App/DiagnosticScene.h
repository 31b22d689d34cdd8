// The diagnostic scene started by `decant --demo`: the game's own flasks (built by
// BuildFlaskObject, filled through Flask::SetFlask) in the states a player meets, with the
// presentation layer's text, glow, particles and buttons around them.
// The showcase has a night-sky background with pulsing stars, flasks holding liquid at several
// tilts (the FillBehaviour keeps each surface level, the mask clips it to the glass), a lifted
// flask with its halo, a completed one glowing and bursting particles, hidden parts with their
// "?", a pour whose flask is drawn in front of the receiver by its sorting group, a title, item
// buttons with drawn icons and badges in their normal, pressed and disabled states, and confetti.
// The grid variant lays out any number of flasks (four parts each, labels) for benchmarks.
//
// Liquid colours are the colour table's (LocalDatabase). The flasks' FillBehaviour draws in
// FixedUpdate and LateUpdate, so a frame shows the fill from the first advanced frame on.
//
// Scenes are registered by name ("DiagnosticShowcase", "DiagnosticGrid") and built by the scene
// manager, so they can be loaded in a window or headless alike.
#pragma once

namespace Demo {

class DiagnosticScene {
public:
    // The showcase's flasks are twice the glass's own size; its first row of mouths stands at
    // kRowOneY, the first flask (pink at the bottom) at kFirstFlaskX and the empty one at
    // kEmptyFlaskX. Checks on drawn frames read pixels from these.
    static constexpr float kFlaskScale = 2.0f;
    static constexpr float kRowOneY = 2.55f;
    static constexpr float kFirstFlaskX = -1.8f;
    static constexpr float kEmptyFlaskX = 1.8f;

    // Builds the showcase into the current world (a camera, the background, flasks, UI).
    static void BuildShowcase();
    // Builds `flasks` flasks in rows of up to six, each with four parts and a label.
    static void BuildGrid(int flasks);
    // Only the camera: a frame that clears and presents.
    static void BuildEmpty();
    // Registers both scenes with the scene manager under the names above.
    static void Register(int gridFlasks = 18);
};

}  // namespace Demo
