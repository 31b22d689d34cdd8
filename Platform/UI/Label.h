// A UI text label: text laid out inside its rectangle, aligned horizontally and vertically,
// optionally wrapped at the rectangle's width. The font size is in canvas units; glyphs are
// rasterised at their on-screen pixel size. A shadow can sit under the text, made soft by
// spreading it over a few offsets.
#pragma once

#include <memory>
#include <string>

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Rect.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Graphic.h"
#include "Platform/Runtime/VisibleChange.h"

namespace Platform::UI {

class Label : public Graphic {
public:
    Label();

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float canvasUnits) { AssignVisible(*this, _fontSize, canvasUnits); }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { AssignVisible(*this, _alignment, alignment); }
    TextVerticalAlignment verticalAlignment() const { return _vertical; }
    void SetVerticalAlignment(TextVerticalAlignment alignment) { AssignVisible(*this, _vertical, alignment); }
    bool wrap() const { return _wrap; }
    void SetWrap(bool wrap) { AssignVisible(*this, _wrap, wrap); }
    void SetLineSpacing(float spacing) { AssignVisible(*this, _lineSpacing, spacing); }
    void SetFont(std::shared_ptr<Font> font) { AssignVisible(*this, _font, std::move(font)); }
    // Shadow offset in canvas units (y up) and softness in canvas units (0: a hard shadow).
    void SetShadow(Color color, Vec2 offset, float softness = 0.0f) {
        AssignVisible(*this, _shadowColor, color);
        AssignVisible(*this, _shadowOffset, offset);
        AssignVisible(*this, _shadowSoftness, softness);
    }

    // Where the text's letters stand in the rectangle, local units (y up), laid out at the font
    // size: from the first line's ascent down to the last line's baseline, across the widest line.
    // Neighbours lay themselves out from it (a line's descenders hang below it). Empty without
    // text or a font.
    Rect LettersRect() const;

    void DrawUI(UIDrawContext& context) override;

private:
    // True when the block (local units, top-left corner at left, top) and its shadow fall wholly
    // outside the screen: an element waiting off it to slide in rasterises no glyphs.
    bool WhollyOffScreen(const Affine2& toScreen, float left, float top, float width, float height,
                         float unitsPerPixel) const;

    std::string _text;
    std::u32string _codepoints;
    float _fontSize = 48.0f;
    TextAlignment _alignment = TextAlignment::Center;
    TextVerticalAlignment _vertical = TextVerticalAlignment::Middle;
    bool _wrap = false;
    float _lineSpacing = 1.0f;
    std::shared_ptr<Font> _font;
    Color _shadowColor = Color::Clear();
    Vec2 _shadowOffset;
    float _shadowSoftness = 0.0f;
    TextBlock _layout;
    int _layoutPixels = -1;
    float _layoutWrap = -1.0f;
    bool _layoutDirty = true;
};

}  // namespace Platform::UI
