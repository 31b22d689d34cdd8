// The hint button's light bulb, drawn in code: a warm glass bulb with a filament, a ribbed grey
// screw base and three short rays above, with a soft shadow. Same size and shading family as the
// settings gear it mirrors across the title.
#pragma once

#include "Platform/Graphics/Sprite.h"

namespace HintIconArt {

// A sprite p_size canvas units across (the shadow included), shared once painted.
Platform::SpritePtr Sprite(float p_size);

}  // namespace HintIconArt
