#include "Scripts/Art/HintIconArt.h"

#include <algorithm>

#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

constexpr int kTexels = 128;

// The glass: a round head narrowing into a neck that meets the base.
float Glass(Vec2 p) {
    const float head = Sdf::Circle(p, {0, 0.2f}, 0.46f);
    const float neck = Sdf::RoundedBox(p, {0, -0.3f}, {0.2f, 0.2f}, 0.06f);
    return Sdf::SmoothUnion(head, neck, 0.18f);
}

float Base(Vec2 p) { return Sdf::RoundedBox(p, {0, -0.62f}, {0.21f, 0.16f}, 0.07f); }

float Tip(Vec2 p) { return Sdf::Circle(p, {0, -0.8f}, 0.09f); }

// Three short rays fanning out above the head.
float Rays(Vec2 p) {
    float d = Sdf::Capsule(p, {0, 0.78f}, {0, 0.9f}, 0.045f);
    d = std::min(d, Sdf::Capsule(p, {0.5f, 0.6f}, {0.6f, 0.7f}, 0.045f));
    d = std::min(d, Sdf::Capsule(p, {-0.5f, 0.6f}, {-0.6f, 0.7f}, 0.045f));
    return d;
}

float Whole(Vec2 p) { return std::min({Glass(p), Base(p), Tip(p), Rays(p)}); }

// The filament: a small "w" of two crossing strokes inside the head.
float Filament(Vec2 p) {
    float d = Sdf::Capsule(p, {-0.14f, 0.14f}, {-0.05f, -0.02f}, 0.028f);
    d = std::min(d, Sdf::Capsule(p, {-0.05f, -0.02f}, {0.05f, 0.12f}, 0.028f));
    d = std::min(d, Sdf::Capsule(p, {0.05f, 0.12f}, {0.14f, -0.02f}, 0.028f));
    d = std::min(d, Sdf::Capsule(p, {-0.12f, -0.02f}, {-0.1f, -0.32f}, 0.024f));
    d = std::min(d, Sdf::Capsule(p, {0.14f, -0.02f}, {0.1f, -0.32f}, 0.024f));
    return d;
}

// The grooves of the screw base.
float Grooves(Vec2 p) {
    return std::min(Sdf::Capsule(p, {-0.19f, -0.57f}, {0.19f, -0.57f}, 0.018f),
                    Sdf::Capsule(p, {-0.19f, -0.67f}, {0.19f, -0.67f}, 0.018f));
}

}  // namespace

namespace HintIconArt {

SpritePtr Sprite(float p_size) {
    static const TexturePtr texture = [] {
        SdfPainter painter(kTexels, kTexels, Rect(-1, -1, 2, 2));
        painter.Shadow(Whole, Color(0.02f, 0.0f, 0.1f, 0.5f), {0, -0.07f}, 0.08f);
        painter.Fill(Rays, Sdf::Solid(Color::FromBytes(255, 236, 150)));
        painter.Fill(Glass, Sdf::VerticalGradient(Color::FromBytes(255, 196, 60), Color::FromBytes(255, 246, 190), -0.5f, 0.66f));
        painter.Fill(Filament, Sdf::Solid(Color::FromBytes(196, 110, 20)));
        painter.Fill(Base, Sdf::VerticalGradient(Color::FromBytes(150, 154, 180), Color::FromBytes(226, 228, 244), -0.78f, -0.46f));
        painter.Fill(Grooves, Sdf::Solid(Color::FromBytes(110, 112, 140)));
        painter.Fill(Tip, Sdf::Solid(Color::FromBytes(110, 112, 140)));
        return painter.ToTexture("hintBulb");
    }();
    return Platform::Sprite::FromTexture(texture, static_cast<float>(kTexels) / p_size);
}

}  // namespace HintIconArt
