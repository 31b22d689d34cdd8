// The game screen's icons, drawn in code as UI images under a parent element (canvas units,
// centred on the parent's pivot, about 120 units across): the restart arrow (a nearly closed
// turn), the undo arrow (a hook pointing back), a flask with a plus, the skip chevrons, the
// next-level arrow, and the loading spinner's arc.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Graphics/Sprite.h"

namespace Platform {
class Transform;
namespace UI {
class Image;
}
}  // namespace Platform

enum class OverlayIcon { Restart, Undo, ExtraFlask, Skip, NextLevel };

namespace OverlayIcons {

// Adds the icon's images under p_parent in p_color (the flask's liquid keeps its own colour).
void Build(Platform::Transform& p_parent, OverlayIcon p_icon, Platform::Color p_color = Platform::Color::White());

// The spinner's open ring (three quarters of a circle), p_diameter across.
Platform::SpritePtr SpinnerArc(float p_diameter, float p_thickness);

// A UI image of the given sprite and size at a position under p_parent; no touch target.
Platform::UI::Image* AddImage(const char* p_name, Platform::Transform& p_parent, Platform::Vec2 p_position,
                              Platform::Vec2 p_size, Platform::Color p_color, float p_cornerRadius = 0.0f,
                              Platform::SpritePtr p_sprite = nullptr);

}  // namespace OverlayIcons
