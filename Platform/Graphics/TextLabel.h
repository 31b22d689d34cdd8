// Text in the world: a string drawn at its transform, sorted and masked like a sprite. The font
// size is the em size in world units; the glyphs are rasterised at the size they take on screen
// (so they stay sharp however the camera or the parents scale them) and come from the glyph cache.
// The text block is placed by its alignment around the origin: centred and middle puts the
// middle of the block there. An optional soft shadow is drawn under the text.
#pragma once

#include <memory>
#include <string>

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Renderer2D.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform {

class TextLabel : public Renderer2D {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string text);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float worldUnits);
    Color color() const { return _color; }
    void SetColor(Color color) { AssignVisible(*this, _color, color); }
    void SetAlpha(float alpha) { AssignVisible(*this, _color.a, alpha); }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { AssignVisible(*this, _alignment, alignment); }
    TextVerticalAlignment verticalAlignment() const { return _vertical; }
    void SetVerticalAlignment(TextVerticalAlignment alignment) { AssignVisible(*this, _vertical, alignment); }
    // Wraps between words at this width in world units (0: no wrapping).
    void SetWrapWidth(float worldUnits) { AssignVisible(*this, _wrapWidth, worldUnits); }
    void SetFont(std::shared_ptr<Font> font) { AssignVisible(*this, _font, std::move(font)); }
    // A shadow offset in world units (y up); a zero colour alpha switches it off.
    void SetShadow(Color color, Vec2 offset) {
        AssignVisible(*this, _shadowColor, color);
        AssignVisible(*this, _shadowOffset, offset);
    }

    // The block's size in world units at the last draw (zero before the first).
    Vec2 lastSize() const { return _lastSize; }

    void Draw(WorldDrawContext& context) override;

private:
    std::string _text;
    std::u32string _codepoints;
    float _fontSize = 0.5f;
    Color _color = Color::White();
    TextAlignment _alignment = TextAlignment::Center;
    TextVerticalAlignment _vertical = TextVerticalAlignment::Middle;
    float _wrapWidth = 0.0f;
    std::shared_ptr<Font> _font;
    Color _shadowColor = Color::Clear();
    Vec2 _shadowOffset;
    TextBlock _layout;
    int _layoutPixels = -1;
    float _layoutWrap = -1.0f;
    bool _layoutDirty = true;
    Vec2 _lastSize;
};

// Pixel size for text at an em size in pixels: whole pixels, limited to what the cache packs.
int TextPixelSize(float emPixels);

}  // namespace Platform
