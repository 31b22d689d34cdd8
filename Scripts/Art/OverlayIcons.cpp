/*
 * Assembles each icon from a few small UI images placed by hand-set offsets around the parent's
 * centre. Build picks the set of pieces for an icon and hands each piece to AddImage, which
 * creates the object, places it and styles it. Nothing is kept between calls and nothing is
 * removed, so building twice under one parent leaves two sets of images there.
 */
#include "Scripts/Art/OverlayIcons.h"

#include "Platform/Runtime/GameObject.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;

namespace OverlayIcons {

UI::Image* AddImage(const char* p_name, Transform& p_parent, Vec2 p_position, Vec2 p_size, Color p_color,
                    float p_cornerRadius, SpritePtr p_sprite) {
    GameObject* object = GameObject::Create(p_name, &p_parent);
    auto* rect = object->AddComponent<UI::RectTransform>();
    // Both the anchor and pivot arguments are the middle, so p_position is an offset between
    // centres.
    rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, p_position, p_size);
    auto* image = object->AddComponent<UI::Image>();
    image->SetColor(p_color);
    image->SetCornerRadius(p_cornerRadius);
    image->SetSprite(std::move(p_sprite));
    // Keeps the icon's pieces from taking touches meant for the control they decorate.
    image->SetRaycastTarget(false);
    return image;
}

SpritePtr SpinnerArc(float p_diameter, float p_thickness) {
    // The radius runs to the middle of the stroke: for diameter 100 and thickness 10 it is 45, and
    // half the stroke brings the outer edge to 50.
    return Sprite::Arc((p_diameter - p_thickness) * 0.5f, p_thickness, 90.0f, 360.0f);
}

void Build(Transform& p_parent, OverlayIcon p_icon, Color p_color) {
    constexpr float kStroke = 14.0f;
    switch (p_icon) {
        case OverlayIcon::Restart: {
            // A turn that stops short of closing, its head at the upper end pointing clockwise.
            AddImage("arc", p_parent, {0, -4}, {92, 92}, p_color, 0, Sprite::Arc(39, kStroke, 110, 400));
            // The arc sweeps 290 degrees and leaves a gap of 70; this head sits at the gap's upper
            // end.
            AddImage("head", p_parent, {-14, 38}, {36, 38}, p_color, 0,
                     Sprite::Polygon({{10, -19}, {10, 19}, {-18, 0}}));
            break;
        }
        case OverlayIcon::Undo: {
            // A hook: the arrow points left at the top, its tail curls down on the right.
            AddImage("arc", p_parent, {12, -8}, {80, 80}, p_color, 0, Sprite::Arc(33, kStroke, -100, 90));
            // The head's y of 25 is the arc's centre plus its radius, -8 + 33, level with the top
            // of the hook.
            AddImage("head", p_parent, {-18, 25}, {38, 40}, p_color, 0, Sprite::Polygon({{19, -20}, {19, 20}, {-15, 0}}));
            break;
        }
        case OverlayIcon::ExtraFlask: {
            // Has a fixed colour, so only the glass, the rim and the plus follow p_color.
            AddImage("liquid", p_parent, {-12, -22}, {28, 42}, Color::FromBytes(120, 220, 255), 0,
                     Sprite::Tube({28, 42}, 14, {0.5f, 0.5f}));
            AddImage("glass", p_parent, {-12, -2}, {50, 96}, p_color, 0, Sprite::TubeOutline({42, 88}, 21, 10, {0.5f, 0.5f}));
            AddImage("rim", p_parent, {-12, 44}, {62, 10}, p_color, 5);
            // The corner radius is half the bar's 13 units, which makes the ends fully round.
            AddImage("plusH", p_parent, {32, 22}, {40, 13}, p_color, 6.5f);
            AddImage("plusV", p_parent, {32, 22}, {13, 40}, p_color, 6.5f);
            break;
        }
        case OverlayIcon::Skip: {
            AddImage("first", p_parent, {-12, 0}, {30, 40}, p_color, 0, Sprite::Polygon({{-15, -20}, {15, 0}, {-15, 20}}));
            AddImage("second", p_parent, {16, 0}, {30, 40}, p_color, 0, Sprite::Polygon({{-15, -20}, {15, 0}, {-15, 20}}));
            break;
        }
        case OverlayIcon::NextLevel: {
            // Ends at x = 12 while the head starts at x = -1, so the shaft's round end disappears
            // inside the head.
            AddImage("shaft", p_parent, {-10, 0}, {44, 16}, p_color, 8);
            AddImage("head", p_parent, {16, 0}, {34, 44}, p_color, 0, Sprite::Polygon({{-17, -22}, {17, 0}, {-17, 22}}));
            break;
        }
    }
}

}  // namespace OverlayIcons
