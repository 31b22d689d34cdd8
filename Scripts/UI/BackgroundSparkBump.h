// Makes a background sparkle pulse: from its start alpha a it brightens to a x r and back, in
// endless yoyo loops of d seconds after a delay of d / 2, with r drawn from [1.5, 2.5] and d from
// [1, 3] on the shared generator, so every sparkle pulses at its own rate and brightness.
//
// The sparkle's alpha is reached through the accessor pair the scene sets (its sprite's alpha).
#pragma once

#include <functional>

#include "Platform/Runtime/Component.h"

class BackgroundSparkBump : public Platform::Component {
public:
    // Scene data: the sprite's alpha.
    std::function<float()> getAlpha;
    std::function<void(float)> setAlpha;

    float bumpRatio = 0;     // r, once started
    float bumpDuration = 0;  // d, once started

protected:
    void Start() override;
};
