// The tutorial's markers, drawn in code: a round badge with a white rim and a soft shadow, green
// with a white check where the lifted flask may pour, red with a white cross where it may not.
// Sized in the flask layout's local units (a flask is 0.3 wide), centred on their pivot.
#pragma once

#include "Platform/Graphics/Sprite.h"

namespace TutorialMarkerArt {

inline constexpr float kDiameter = 0.17f;

Platform::TexturePtr CheckTexture();
Platform::TexturePtr CrossTexture();
Platform::SpritePtr CheckSprite();
Platform::SpritePtr CrossSprite();

}  // namespace TutorialMarkerArt
