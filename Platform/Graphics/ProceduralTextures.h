// Textures made in code at start: a soft radial glow (for lifted and completed flasks), a soft
// round dot (particles) and a sparkle star. All white with the shape in the alpha channel, so a
// renderer's colour tints them. Made once on first use and shared.
#pragma once

#include "Platform/Graphics/Texture.h"

namespace Platform {

class ProceduralTextures {
public:
    static TexturePtr SoftGlow();
    static TexturePtr SoftDot();
    static TexturePtr Sparkle();
};

}  // namespace Platform
