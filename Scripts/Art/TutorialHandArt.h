// The tutorial's pointing hand, drawn in code: a friendly white hand with the index finger up,
// the other fingers curled, the thumb across them and a soft blue cuff, outlined in a deep
// violet and casting a soft shadow down and to the right. The sprite's pivot is the fingertip,
// so placing the sprite's object places the point it shows.
#pragma once

#include "Platform/Graphics/Sprite.h"

namespace TutorialHandArt {

// Fingertip to the bottom of the cuff, in world units, for the sprite below.
inline constexpr float kWorldHeight = 1.3f;

// One shared texture, made on first use.
Platform::TexturePtr Texture();
Platform::SpritePtr Sprite();

}  // namespace TutorialHandArt
