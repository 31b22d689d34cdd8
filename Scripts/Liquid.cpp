/*
 * Plays a pour's stream by scaling two pivots in turn. SetLiquid puts the sprite back into its
 * collapsed start pose; AnimateLiquid then starts a routine that opens the top pivot, waits, hands
 * the sprite to the bottom pivot and closes that one. The routine sets no start scales itself, so
 * SetLiquid has to run before each AnimateLiquid.
 */
#include "Scripts/Liquid.h"

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/Transform.h"
#include "Platform/Runtime/Tween.h"
#include "Scripts/Data/LocalDatabase.h"

using namespace Platform;

namespace {

// Tweens a transform's vertical scale, keeping the other two.
Tween ScaleY(Transform& target, float end, float duration) {
    return Tween::To(
        target, [&target] { return target.localScale().y; },
        [&target](float y) {
            const Vec3 s = target.localScale();
            target.SetLocalScale({s.x, y, s.z});
        },
        end, duration);
}

}  // namespace

void Liquid::SetLiquid(E_FillColor p_color) {
    if (SpriteRenderer* renderer = liquidRenderer.get()) renderer->SetColor(LocalDatabase::GetFillColorValue(p_color));
    Transform* stream = liquidTransform.get();
    Transform* top = topPivotTransform.get();
    // A replaced stream's tweens must not go on writing the scales reset here.
    if (top) Tweens::KillTarget(top);
    if (Transform* bottom = botPivotTransform.get()) Tweens::KillTarget(bottom);
    // The last drain left the stream under the bottom pivot. It goes back first, because the scale
    // and position written below are relative to the parent.
    if (stream && top) stream->SetParent(top, false);
    if (top) top->SetLocalScale({1, 0, 1});
    if (stream) {
        stream->SetLocalScale({0.04f, 0.04f, 0});
        stream->SetLocalPosition({0, -0.57f, 0});
    }
    if (Transform* bottom = botPivotTransform.get()) bottom->SetLocalScale({1, 1, 0});
}

void Liquid::AnimateLiquid(float p_duration, float p_viscocity) {
    _liquidAnimationCoroutine.StartReplacing(*this, C_AnimateLiquid(p_duration, p_viscocity));
}

Routine Liquid::C_AnimateLiquid(float p_duration, float p_viscocity) {
    if (Transform* top = topPivotTransform.get()) ScaleY(*top, 1, p_viscocity);
    // The wait leaves just the drain's time: with a duration of 1 and a viscosity of 0.25 the
    // drain starts at 0.75 and ends at 1.
    co_await WaitForSeconds(p_duration - p_viscocity);
    Transform* stream = liquidTransform.get();
    Transform* bottom = botPivotTransform.get();
    if (!stream || !bottom) co_return;
    stream->SetParent(bottom, true);
    ScaleY(*bottom, 0, p_viscocity);
}
