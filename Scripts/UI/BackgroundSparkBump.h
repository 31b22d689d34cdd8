// Makes a background sparkle pulse: from its start alpha a it brightens to a x r and back, in
// endless yoyo loops of d seconds after a delay of d / 2, with r drawn from [1.5, 2.5] and d from
// [1, 3] on the shared generator, so every sparkle pulses at its own rate and brightness. The
// alpha is that of the sprite on the same object, held within 0 to 1.
#pragma once

#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform {
class SpriteRenderer;
}

class BackgroundSparkBump : public Platform::Component {
public:
    Platform::Handle<Platform::SpriteRenderer> spriteRenderer;

    float bumpRatio = 0;     // r, once started
    float bumpDuration = 0;  // d, once started

protected:
    void Start() override;
};
