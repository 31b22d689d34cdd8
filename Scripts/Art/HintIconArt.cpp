/*
 * Describes a bulb as separate distance functions, one for each part that gets its own colour, and
 * layers them into one texture. The joined outline casts the shadow first, then the parts are
 * filled from back to front, so the filament must follow the glass and the grooves must follow the
 * base. The texture is painted on the first call and reused by later ones, which differ only in
 * sprite scale.
 */
#include "Scripts/Art/HintIconArt.h"

#include <algorithm>

#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

constexpr int kTexels = 128;

// The glass: a round head narrowing into a neck that meets the base.
float Glass(Vec2 p) {
    const float head = Sdf::Circle(p, {0, 0.22f}, 0.54f);
    const float neck = Sdf::RoundedBox(p, {0, -0.32f}, {0.24f, 0.2f}, 0.06f);
    return Sdf::SmoothUnion(head, neck, 0.18f);
}

// Covers y from -0.8 to -0.48; the neck reaches down to -0.52, so the two overlap and leave no
// gap.
float Base(Vec2 p) { return Sdf::RoundedBox(p, {0, -0.64f}, {0.24f, 0.16f}, 0.07f); }

float Tip(Vec2 p) { return Sdf::Circle(p, {0, -0.82f}, 0.1f); }

// Three short rays fanning out above the head.
float Rays(Vec2 p) {
    // With its round end this ray reaches y = 0.985, just inside the picture's edge at 1.
    float d = Sdf::Capsule(p, {0, 0.84f}, {0, 0.94f}, 0.045f);
    d = std::min(d, Sdf::Capsule(p, {0.6f, 0.66f}, {0.69f, 0.75f}, 0.045f));
    d = std::min(d, Sdf::Capsule(p, {-0.6f, 0.66f}, {-0.69f, 0.75f}, 0.045f));
    return d;
}

// Used for the shadow only: one merged shape casts one even shadow, where separate ones would
// darken each other.
float Whole(Vec2 p) { return std::min({Glass(p), Base(p), Tip(p), Rays(p)}); }

// The filament: a small "w" of two crossing strokes inside the head.
float Filament(Vec2 p) {
    float d = Sdf::Capsule(p, {-0.16f, 0.16f}, {-0.06f, -0.02f}, 0.032f);
    d = std::min(d, Sdf::Capsule(p, {-0.06f, -0.02f}, {0.06f, 0.14f}, 0.032f));
    d = std::min(d, Sdf::Capsule(p, {0.06f, 0.14f}, {0.16f, -0.02f}, 0.032f));
    // The two lead wires stop at y = -0.34, above the base's top edge.
    d = std::min(d, Sdf::Capsule(p, {-0.14f, -0.02f}, {-0.12f, -0.34f}, 0.026f));
    d = std::min(d, Sdf::Capsule(p, {0.16f, -0.02f}, {0.12f, -0.34f}, 0.026f));
    return d;
}

// The grooves of the screw base.
float Grooves(Vec2 p) {
    return std::min(Sdf::Capsule(p, {-0.22f, -0.59f}, {0.22f, -0.59f}, 0.018f),
                    Sdf::Capsule(p, {-0.22f, -0.69f}, {0.22f, -0.69f}, 0.018f));
}

}  // namespace

namespace HintIconArt {

SpritePtr Sprite(float p_size) {
    static const TexturePtr texture = [] {
        SdfPainter painter(kTexels, kTexels, Rect(-1, -1, 2, 2));
        painter.Shadow(Whole, Color(0.02f, 0.0f, 0.1f, 0.5f), {0, -0.07f}, 0.08f);
        painter.Fill(Rays, Sdf::Solid(Color::FromBytes(255, 236, 150)));
        // The gradient ends at 0.76, the top of the head (0.22 + 0.54).
        painter.Fill(Glass, Sdf::VerticalGradient(Color::FromBytes(255, 196, 60), Color::FromBytes(255, 246, 190), -0.5f, 0.76f));
        painter.Fill(Filament, Sdf::Solid(Color::FromBytes(196, 110, 20)));
        painter.Fill(Base, Sdf::VerticalGradient(Color::FromBytes(150, 154, 180), Color::FromBytes(226, 228, 244), -0.8f, -0.48f));
        painter.Fill(Grooves, Sdf::Solid(Color::FromBytes(110, 112, 140)));
        // Filled after the base because its circle rises to y = -0.72, over the base's lower edge
        // at -0.8.
        painter.Fill(Tip, Sdf::Solid(Color::FromBytes(110, 112, 140)));
        return painter.ToTexture("hintBulb");
    }();
    return Platform::Sprite::FromTexture(texture, static_cast<float>(kTexels) / p_size);
}

}  // namespace HintIconArt
