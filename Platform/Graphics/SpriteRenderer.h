// Draws a sprite (procedural shape or texture) at its object's transform, tinted by a colour
// with alpha, optionally mirrored about its pivot. Procedural edges are anti-aliased unless
// switched off (or clipped by a mask).
#pragma once

#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/Sprite.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

enum class BlendMode;

class SpriteRenderer : public Renderer2D {
public:
    const SpritePtr& sprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { AssignVisible(*this, _sprite, std::move(sprite)); }
    Color color() const { return _color; }
    void SetColor(Color color) { AssignVisible(*this, _color, color); }
    // Alpha alone, keeping the colour (fades tween this).
    void SetAlpha(float alpha) { AssignVisible(*this, _color.a, alpha); }
    bool flipX() const { return _flipX; }
    bool flipY() const { return _flipY; }
    void SetFlipX(bool flip) { AssignVisible(*this, _flipX, flip); }
    void SetFlipY(bool flip) { AssignVisible(*this, _flipY, flip); }
    bool antialiased() const { return _antialiased; }
    void SetAntialiased(bool on) { AssignVisible(*this, _antialiased, on); }
    bool additive() const { return _additive; }
    // Adds light instead of covering (glows).
    void SetAdditive(bool on) { AssignVisible(*this, _additive, on); }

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
