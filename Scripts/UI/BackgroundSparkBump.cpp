/*
 * Sets up the pulse once at start and leaves the rest to the tween.
 */
#include "Scripts/UI/BackgroundSparkBump.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/Tween.h"

using namespace Platform;

void BackgroundSparkBump::Start() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    SpriteRenderer* sprite = spriteRenderer.get();
    if (!sprite) {
        Log::Warning("[BackgroundSparkBump] No sprite on " + name() + ": nothing pulses");
        return;
    }
    const float a = sprite->color().a;
    bumpRatio = Random::Shared().Range(1.5f, 2.5f);
    bumpDuration = Random::Shared().Range(1.0f, 3.0f);
    // The target may lie above 1: alpha 0.6 with ratio 2 aims at 1.2, and the setter then holds
    // the sprite at 1 for that part of the loop.
    Tween::To(
        *sprite, [sprite] { return sprite->color().a; }, [sprite](float p_alpha) { sprite->SetAlpha(Clamp01(p_alpha)); },
        a * bumpRatio, bumpDuration)
        .SetDelay(bumpDuration * 0.5f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetAmbient();  // endless and slow: drawn at the ambient rate while the rest stands still
}
