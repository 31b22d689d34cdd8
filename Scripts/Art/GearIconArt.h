// The settings gear, drawn in code: a white eight-toothed wheel with a hole, and a soft shadow.
#pragma once

#include "Platform/Graphics/Sprite.h"

namespace GearIconArt {

// A sprite p_size canvas units across (the shadow included), shared once painted.
Platform::SpritePtr Sprite(float p_size);

}  // namespace GearIconArt
