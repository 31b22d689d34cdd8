// Draws a sprite (procedural shape or texture) at its object's transform, tinted by a colour
// with alpha, optionally mirrored about its pivot. Procedural edges are anti-aliased unless
// switched off (or clipped by a mask).
#pragma once

#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/Sprite.h"

namespace Platform {

enum class BlendMode;

class SpriteRenderer : public Renderer2D {
public:
    const SpritePtr& sprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Alpha alone, keeping the colour (fades tween this).
    void SetAlpha(float alpha) { _color.a = alpha; }
    bool flipX() const { return _flipX; }
    bool flipY() const { return _flipY; }
    void SetFlipX(bool flip) { _flipX = flip; }
    void SetFlipY(bool flip) { _flipY = flip; }
    bool antialiased() const { return _antialiased; }
    void SetAntialiased(bool on) { _antialiased = on; }
    bool additive() const { return _additive; }
    // Adds light instead of covering (glows).
    void SetAdditive(bool on) { _additive = on; }

    void Draw(WorldDrawContext& context) override;

private:
    SpritePtr _sprite;
    Color _color = Color::White();
    bool _flipX = false;
    bool _flipY = false;
    bool _antialiased = true;
    bool _additive = false;
};

}  // namespace Platform
