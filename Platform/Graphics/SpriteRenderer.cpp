/*
 * Passes the sprite to the draw context with its world matrix, skipping it without a sprite or
 * visible alpha.
 */
#include "Platform/Graphics/SpriteRenderer.h"

#include "Platform/Graphics/WorldRenderer.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

void SpriteRenderer::Draw(WorldDrawContext& context) {
    if (!_sprite || _color.a <= 0.0f) return;
    Affine2 world = transform().LocalToWorld();
    // The mirror applies first, in local space, so its axis passes through the origin.
    if (_flipX || _flipY) world = world * Affine2::TRS({0, 0}, 0.0f, {_flipX ? -1.0f : 1.0f, _flipY ? -1.0f : 1.0f});
    context.DrawSprite(*_sprite, world, _color, _antialiased, _additive ? BlendMode::Additive : BlendMode::Alpha);
}

}  // namespace Platform
