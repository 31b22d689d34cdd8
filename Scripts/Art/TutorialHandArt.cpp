#include "Scripts/Art/TutorialHandArt.h"

#include <algorithm>

#include "Scripts/Art/SdfPainter.h"

using namespace Platform;

namespace {

// Hand units: the fingertip at the origin, y up, the cuff's lower edge at y = -1.
constexpr Rect kArea{-0.38f, -1.14f, 0.78f, 1.2f};
// About the hand's size on a 2048-pixel-tall screen: finer would only cost painting time.
constexpr int kTexelsPerUnit = 280;
constexpr float kHandHeight = 1.0f;

float IndexFinger(Vec2 p) { return Sdf::Capsule(p, {0, -0.115f}, {0, -0.48f}, 0.112f); }
float Fist(Vec2 p) { return Sdf::RoundedBox(p, {0.06f, -0.665f}, {0.245f, 0.2f}, 0.15f); }
// The curled fingers, top to bottom, rolled across the fist; their outer ends make the knuckles.
float CurledFinger(Vec2 p, int i) {
    const float y = -0.545f - 0.13f * static_cast<float>(i);
    const float reach = 0.215f - 0.018f * static_cast<float>(i);
    return Sdf::Capsule(p, {0.045f, y}, {reach, y}, 0.074f);
}
float CurledFingers(Vec2 p) { return std::min({CurledFinger(p, 0), CurledFinger(p, 1), CurledFinger(p, 2)}); }
float Thumb(Vec2 p) { return Sdf::Capsule(p, {-0.2f, -0.75f}, {-0.075f, -0.575f}, 0.082f); }
float Cuff(Vec2 p) { return Sdf::RoundedBox(p, {0.055f, -0.935f}, {0.215f, 0.065f}, 0.055f); }

float Skin(Vec2 p) {
    const float hand = Sdf::SmoothUnion(IndexFinger(p), Fist(p), 0.06f);
    return Sdf::SmoothUnion(std::min(hand, CurledFingers(p)), Thumb(p), 0.01f);
}
float Silhouette(Vec2 p) { return std::min(Skin(p), Cuff(p)); }

TexturePtr Paint() {
    const int width = static_cast<int>(kArea.width * kTexelsPerUnit);
    const int height = static_cast<int>(kArea.height * kTexelsPerUnit);
    SdfPainter painter(width, height, kArea);
    const Color outline = Color::FromBytes(58, 44, 104);
    const Color crease = Color::FromBytes(170, 168, 205);

    painter.Shadow(Silhouette, Color(0.02f, 0.0f, 0.1f, 0.42f), {0.035f, -0.05f}, 0.06f);
    // The outline is the silhouette grown a little, so the white parts keep their full size.
    painter.Fill([](Vec2 p) { return Silhouette(p) - 0.016f; }, Sdf::Solid(outline));
    // White, shaded a touch towards the lower right where the light falls off.
    painter.Fill(Skin, [](Vec2 p) {
        const float shade = Clamp01((p.x - p.y * 0.55f - 0.1f) * 0.55f);
        return Lerp(Color::White(), Color::FromBytes(218, 220, 240), shade);
    });
    painter.Fill(Cuff, Sdf::VerticalGradient(Color::FromBytes(92, 160, 240), Color::FromBytes(150, 205, 255), -1.0f, -0.88f));
    // Creases where the curled fingers and the thumb lie on the hand, kept off its outline.
    const auto inner = [](Vec2 p) { return Skin(p) + 0.02f; };
    // Where the curled fingers meet, from the knuckles inwards.
    for (int i = 0; i < 2; ++i) {
        const float y = -0.545f - 0.13f * static_cast<float>(i) - 0.065f;
        painter.Fill([y, inner](Vec2 p) { return std::max(Sdf::Capsule(p, {0.075f, y}, {0.3f, y}, 0.0065f), inner(p)); },
                     Sdf::Solid(crease));
    }
    // The thumb's edge where it lies over the fist.
    painter.Stroke(Thumb, crease, 0.0075f, [inner](Vec2 p) {
        const Vec2 a{-0.2f, -0.75f};
        const Vec2 normal{0.814f, -0.581f};
        return std::max(inner(p), -((p.x - a.x) * normal.x + (p.y - a.y) * normal.y));
    });
    return painter.ToTexture("tutorialHand");
}

}  // namespace

namespace TutorialHandArt {

TexturePtr Texture() {
    static const TexturePtr texture = Paint();
    return texture;
}

SpritePtr Sprite() {
    const float pixelsPerWorldUnit = kTexelsPerUnit * kHandHeight / kWorldHeight;
    const Vec2 fingertip{-kArea.x / kArea.width, -kArea.y / kArea.height};
    return Platform::Sprite::FromTexture(Texture(), pixelsPerWorldUnit, fingertip);
}

}  // namespace TutorialHandArt
