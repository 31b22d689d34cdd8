/*
 * Keeps two decorations in step with the drawn liquid, once per frame. The surface band takes its
 * height from the fill share that FillBehaviour has worked out, and its colour and order from the
 * topmost filled part. The bubbles keep position and phase between frames, move by elapsed time
 * and take their upper limit from the effects mask. Both therefore need the liquid to be updated
 * first.
 */
#include "Scripts/Art/FlaskDecor.h"

#include <algorithm>
#include <cmath>

#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Runtime/FrameDemand.h"
#include "Platform/Runtime/Time.h"
#include "Platform/Runtime/Transform.h"
#include "Scripts/FillBehaviour.h"

using namespace Platform;

void LiquidSurface::LateUpdate() { Refresh(); }

void LiquidSurface::Refresh() {
    SpriteRenderer* surface = band.get();
    const FillBehaviour* body = fill.get();
    if (!surface || !body) return;
    const float f = body->fillAmountAccordingToRotation;
    // The small margin keeps a full part from counting as the next one: at 2.00001 part heights,
    // ceil(1.99991) - 1 gives index 1, the second part. An empty body gives -1, which hides the
    // band.
    const int top = static_cast<int>(std::ceil(f / FillBehaviour::kPartHeight - 1e-4f)) - 1;
    SpriteRenderer* part = (top >= 0 && top < static_cast<int>(parts.size())) ? parts[top].get() : nullptr;
    if (!part || f <= 1e-4f) {
        surface->SetEnabled(false);
        return;
    }
    surface->SetEnabled(true);
    const Color c = part->color();
    surface->SetColor({c.r + (1 - c.r) * lighten, c.g + (1 - c.g) * lighten, c.b + (1 - c.b) * lighten, c.a});
    surface->SetSortingOrder(part->sortingOrder());
    // With less liquid than one band height, the band shrinks to the fill, so it never reaches
    // below the body's bottom.
    const float height = std::min(bandHeight, f);
    surface->transform().SetLocalPosition({0, f - height, 0});
    const Vec3 scale = surface->transform().localScale();
    surface->transform().SetLocalScale({scale.x, height, 0});
}

void FlaskBubbles::Awake() {
    _random.InitState(GetInstanceID());
    // Only bubbles listed by now get a state; the loop in LateUpdate leaves later ones alone.
    _states.resize(bubbles.size());
    for (State& s : _states) {
        s.x = _random.Range(-halfWidth, halfWidth);
        s.y = bottomY + _random.Range(0.0f, 0.6f);
        s.phase = _random.Range(0.0f, 6.28f);
        s.size = _random.Range(0.6f, 1.0f);
    }
}

void FlaskBubbles::LateUpdate() {
    const Transform* mask = vfxMask.get();
    const Transform* tilt = tube.get();
    const SpriteRenderer* order = orderFrom.get();
    float angle = tilt ? std::fmod(std::fabs(tilt->rotationZ()), 360.0f) : 0.0f;
    // Folds the tilt to the shorter way round: 358 and -2 both become 2 degrees.
    angle = std::min(angle, 360.0f - angle);
    // The top of the effects mask, in this object's frame (its parent is the visual pivot).
    float ceiling = bottomY;
    if (mask && transform().parent()) {
        const Vec3 top = transform().parent()->InverseTransformPoint(mask->TransformPoint({0, 1, 0}));
        ceiling = top.y - 0.03f;
    }
    const bool visible = angle < 4.0f && ceiling > bottomY + 0.05f;
    const float dt = Time::deltaTime();
    // Endless and slow: drawn at the ambient rate while the rest of the screen stands still.
    const FrameDemand::AmbientScope ambient;
    for (std::size_t i = 0; i < bubbles.size() && i < _states.size(); ++i) {
        SpriteRenderer* bubble = bubbles[i].get();
        if (!bubble) continue;
        State& s = _states[i];
        s.y += speed * (0.7f + 0.3f * s.size) * dt;
        s.phase += dt * 3.0f;
        // This also restarts bubbles left above a surface that has dropped.
        if (s.y > ceiling) {
            s.y = bottomY + _random.Range(0.0f, 0.08f);
            s.x = _random.Range(-halfWidth, halfWidth);
        }
        bubble->SetEnabled(visible);
        if (!visible) continue;
        if (order) bubble->SetSortingOrder(order->sortingOrder());
        // Fade in at the bottom and out under the surface.
        const float fadeIn = std::clamp((s.y - bottomY) / 0.08f, 0.0f, 1.0f);
        const float fadeOut = std::clamp((ceiling - s.y) / 0.08f, 0.0f, 1.0f);
        bubble->SetAlpha(0.45f * fadeIn * fadeOut);
        const float wobble = 0.008f * std::sin(s.phase);
        bubble->transform().SetLocalPosition({std::clamp(s.x + wobble, -halfWidth, halfWidth), s.y, 0});
        bubble->transform().SetLocalScale({s.size, s.size, 1});
    }
}
