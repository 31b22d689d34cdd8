#include "Scripts/UI/BackgroundSparkBump.h"

#include "Platform/Core/Random.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

void BackgroundSparkBump::Start() {
    if (!getAlpha || !setAlpha) return;
    const float a = getAlpha();
    bumpRatio = Random::Shared().Range(1.5f, 2.5f);
    bumpDuration = Random::Shared().Range(1.0f, 3.0f);
    Tween::To(*this, getAlpha, setAlpha, a * bumpRatio, bumpDuration)
        .SetDelay(bumpDuration * 0.5f)
        .SetLoops(-1, LoopType::Yoyo);
}
