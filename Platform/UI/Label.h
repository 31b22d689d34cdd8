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

namespace Platform::UI {

class Label : public Graphic {
public:
    Label();

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float canvasUnits) { _fontSize = canvasUnits; }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    TextVerticalAlignment verticalAlignment() const { return _vertical; }
    void SetVerticalAlignment(TextVerticalAlignment alignment) { _vertical = alignment; }
    bool wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
    void SetFont(std::shared_ptr<Font> font) { _font = std::move(font); }
    // Shadow offset in canvas units (y up) and softness in canvas units (0: a hard shadow).
    void SetShadow(Color color, Vec2 offset, float softness = 0.0f) {
        _shadowColor = color;
        _shadowOffset = offset;
        _shadowSoftness = softness;
    }

    // Where the text's letters stand in the rectangle, local units (y up), laid out at the font
    // size: from the first line's ascent down to the last line's baseline, across the widest line.
    // Neighbours lay themselves out from it (a line's descenders hang below it). Empty without
    // text or a font.
    Rect LettersRect() const;

    void DrawUI(UIDrawContext& context) override;

private:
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
