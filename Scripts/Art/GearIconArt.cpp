/*
 * Builds a gear from distance functions, paints it once into a square texture and wraps that
 * texture in a sprite scaled to the requested size.
 */
#include "Scripts/Art/GearIconArt.h"

#include <cmath>

#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

constexpr int kTexels = 128;
constexpr float kPi = 3.14159265f;

float Gear(Vec2 p) {
    float d = Sdf::Circle(p, {0, 0}, 0.62f);
    for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * kPi / 4;
        // Each tooth a rounded box along its spoke: rotate the point into the tooth's frame.
        const Vec2 q{p.x * std::cos(angle) + p.y * std::sin(angle), -p.x * std::sin(angle) + p.y * std::cos(angle)};
        // A tooth runs from 0.5 to 0.9 along its spoke, so its inner end stays buried in the 0.62
        // disc.
        d = Sdf::SmoothUnion(d, Sdf::RoundedBox(q, {0.7f, 0}, {0.2f, 0.15f}, 0.05f), 0.06f);
    }
    // Taking the maximum with the negated circle cuts the hole out of the wheel.
    return std::max(d, -Sdf::Circle(p, {0, 0}, 0.26f));
}

}  // namespace

namespace GearIconArt {

SpritePtr Sprite(float p_size) {
    static const TexturePtr texture = [] {
        SdfPainter painter(kTexels, kTexels, Rect(-1, -1, 2, 2));
        painter.Shadow(Gear, Color(0.02f, 0.0f, 0.1f, 0.5f), {0, -0.07f}, 0.08f);
        painter.Fill(Gear, Sdf::VerticalGradient(Color::FromBytes(214, 218, 240), Color::White(), -0.9f, 0.9f));
        return painter.ToTexture("settingsGear");
    }();
    // A p_size of 64 gives 2 texels per unit; a new size changes only this scale, not the shared
    // texture.
    return Platform::Sprite::FromTexture(texture, static_cast<float>(kTexels) / p_size);
}

}  // namespace GearIconArt
