/*
 * Paints two round badges that differ only in glyph and face colours, and turns them into sprites.
 * Paint stacks the layers in badge units, and the two texture functions each call it once and keep
 * the result. The sprite functions pass that shared texture to BadgeSprite, which sets the scale
 * so that the rim matches the public diameter.
 */
#include "Scripts/Art/TutorialMarkerArt.h"

#include <algorithm>

#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

// Badge units: the badge's centre at the origin, its rim at radius 0.42.
constexpr Rect kArea{-0.5f, -0.5f, 1.0f, 1.0f};
constexpr int kTexels = 144;
constexpr float kRimRadius = 0.42f;
// Leaves a ring of 0.055 of the white rim visible around the face.
constexpr float kFaceRadius = 0.365f;

enum class Glyph { Check, Cross };

float CheckGlyph(Vec2 p) {
    // Both strokes share the point (-0.045, -0.125), so their round ends form a smooth corner.
    return std::min(Sdf::Capsule(p, {-0.165f, 0.0f}, {-0.045f, -0.125f}, 0.056f),
                    Sdf::Capsule(p, {-0.045f, -0.125f}, {0.185f, 0.14f}, 0.056f));
}

float CrossGlyph(Vec2 p) {
    return std::min(Sdf::Capsule(p, {-0.135f, -0.135f}, {0.135f, 0.135f}, 0.058f),
                    Sdf::Capsule(p, {-0.135f, 0.135f}, {0.135f, -0.135f}, 0.058f));
}

// Layers go from back to front: shadow, rim, face, gloss, then the glyph, which comes after the
// gloss so that it stays pure white.
TexturePtr Paint(const char* p_name, Glyph p_glyph, Color p_dark, Color p_light) {
    SdfPainter painter(kTexels, kTexels, kArea);
    const auto rim = [](Vec2 p) { return Sdf::Circle(p, {0, 0}, kRimRadius); };
    const auto face = [](Vec2 p) { return Sdf::Circle(p, {0, 0}, kFaceRadius); };
    // Any value other than Check draws the cross.
    const Sdf::Shape glyph = p_glyph == Glyph::Check ? Sdf::Shape(CheckGlyph) : Sdf::Shape(CrossGlyph);

    painter.Shadow(rim, Color(0.02f, 0.0f, 0.1f, 0.45f), {0.0f, -0.04f}, 0.045f);
    painter.Fill(rim, Sdf::VerticalGradient(Color::FromBytes(226, 228, 245), Color::White(), -kRimRadius, kRimRadius));
    painter.Fill(face, Sdf::VerticalGradient(p_dark, p_light, -kFaceRadius, kFaceRadius));
    // A soft gloss over the upper half of the face.
    painter.Fill([](Vec2 p) { return std::max(Sdf::Circle(p, {0, 0.02f}, 0.33f), -Sdf::Circle(p, {0, -0.3f}, 0.46f)); },
                 Sdf::VerticalGradient(Color(1, 1, 1, 0.0f), Color(1, 1, 1, 0.28f), 0.05f, 0.34f));
    // A half-bright version of the face's dark colour tints the glyph's shadow to match the badge.
    painter.Shadow(glyph, Color(p_dark.r * 0.5f, p_dark.g * 0.5f, p_dark.b * 0.5f, 0.55f), {0.0f, -0.022f}, 0.02f);
    painter.Fill(glyph, Sdf::Solid(Color::White()));
    return painter.ToTexture(p_name);
}

SpritePtr BadgeSprite(TexturePtr p_texture) {
    // The rim's diameter, not the texture's, is the marker's size.
    const float pixelsPerUnit = static_cast<float>(kTexels) * (2 * kRimRadius) / TutorialMarkerArt::kDiameter;
    return Sprite::FromTexture(std::move(p_texture), pixelsPerUnit);
}

}  // namespace

namespace TutorialMarkerArt {

TexturePtr CheckTexture() {
    // Painted on the first call only; later callers share the same texture.
    static const TexturePtr texture =
        Paint("tutorialCheck", Glyph::Check, Color::FromBytes(30, 160, 84), Color::FromBytes(86, 220, 128));
    return texture;
}

TexturePtr CrossTexture() {
    static const TexturePtr texture =
        Paint("tutorialCross", Glyph::Cross, Color::FromBytes(200, 34, 70), Color::FromBytes(255, 96, 112));
    return texture;
}

// The texture pointer arrives in BadgeSprite as a copy, so moving from it there leaves the stored
// one intact.
SpritePtr CheckSprite() { return BadgeSprite(CheckTexture()); }
SpritePtr CrossSprite() { return BadgeSprite(CrossTexture()); }

}  // namespace TutorialMarkerArt
