/*
 * Turns a label's text into one textured quad per glyph, and works out where its letters stand for
 * callers that need to know. SetText stores the decoded text and marks the cached layout stale;
 * the next DrawUI that gets past its early exits rebuilds it. Layout results are in font pixels
 * while rectangles and quads are in local units, so both paths convert with unitsPerPixel.
 * LettersRect makes a layout of its own at the unscaled font size and leaves the cached one alone,
 * so it does not depend on a draw having happened.
 */
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/TextEncoding.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

// Graphic starts out as a touch target; with that off, text lying over another element does not
// take its touches.
Label::Label() { SetRaycastTarget(false); }

void Label::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _codepoints = DecodeUtf8(_text);
    _layoutDirty = true;
    MarkVisibleChange(*this);
}

Rect Label::LettersRect() const {
    const RectTransform* rectTransform = this->rectTransform();
    const std::shared_ptr<Font> font = _font ? _font : Fonts::Default();
    if (!rectTransform || _codepoints.empty() || !font) return {};
    const int pixels = TextPixelSize(_fontSize);
    // Undoes the rounding to a whole pixel size, so the block measures in units of the exact font
    // size.
    const float unitsPerPixel = _fontSize / static_cast<float>(pixels);
    const Rect r = rectTransform->rect();
    const float wrapPixels = _wrap ? r.width / unitsPerPixel : 0.0f;
    const TextBlock block = LayoutText(*font, _codepoints, pixels, wrapPixels, _alignment, _lineSpacing);
    const float width = block.width * unitsPerPixel;
    const float height = block.height * unitsPerPixel;
    float left = r.xMin();
    if (_alignment == TextAlignment::Center) left = r.center().x - width * 0.5f;
    if (_alignment == TextAlignment::Right) left = r.xMax() - width;
    float top = r.yMax();
    if (_vertical == TextVerticalAlignment::Middle) top = r.center().y + height * 0.5f;
    if (_vertical == TextVerticalAlignment::Bottom) top = r.yMin() + height;
    // The block's bottom lies a descent below the last baseline: top 30, height 60 and descent 12
    // give a baseline at -18 and a returned height of 48.
    const float baseline = top - height + font->Primary().Metrics(pixels).descent * unitsPerPixel;
    return {left, baseline, width, top - baseline};
}

bool Label::WhollyOffScreen(const Affine2& toScreen, float left, float top, float width, float height,
                            float unitsPerPixel) const {
    // Glyphs may overhang the block, and the shadow lies beside it: a margin of their reach.
    const float margin = std::max({std::fabs(_shadowOffset.x), std::fabs(_shadowOffset.y)}) + _shadowSoftness +
                         static_cast<float>(_layoutPixels) * unitsPerPixel;
    const Vec2 corners[4] = {{left - margin, top + margin},
                             {left + width + margin, top + margin},
                             {left + width + margin, top - height - margin},
                             {left - margin, top - height - margin}};
    // The box around the mapped corners also covers a rotated block. It can only overestimate, so
    // a visible label is not dropped, and touching the screen edge counts as visible.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vec2 corner : corners) {
        const Vec2 p = toScreen.Apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return maxX < 0.0f || maxY < 0.0f || minX > static_cast<float>(Screen::width()) ||
           minY > static_cast<float>(Screen::height());
}

void Label::DrawUI(UIDrawContext& context) {
    const RectTransform* rectTransform = this->rectTransform();
    if (!rectTransform || _codepoints.empty()) return;
    const Color color = DrawColor(context);
    if (color.a <= 0.0f) return;
    // The default font is kept from here on, unlike in LettersRect, which picks it afresh on each
    // call.
    if (!_font) _font = Fonts::Default();
    if (!_font) return;
    const Affine2 toScreen = rectTransform->LocalToScreen();
    // Square root of the determinant: the mean scale of both axes, unaffected by rotation or
    // mirroring. Scales of 2 and 0.5 give 1.
    const float scale = std::sqrt(std::fabs(toScreen.a * toScreen.d - toScreen.b * toScreen.c));
    if (scale <= 1e-6f) return;
    const int pixels = TextPixelSize(_fontSize * scale);
    const float unitsPerPixel = _fontSize / static_cast<float>(pixels);
    const Rect r = rectTransform->rect();
    const float wrapPixels = _wrap ? r.width / unitsPerPixel : 0.0f;
    if (_layoutDirty || pixels != _layoutPixels || wrapPixels != _layoutWrap) {
        _layout = LayoutText(*_font, _codepoints, pixels, wrapPixels, _alignment, _lineSpacing);
        _layoutPixels = pixels;
        _layoutWrap = wrapPixels;
        _layoutDirty = false;
    }
    // The block's top-left corner, local units.
    const float blockWidth = std::max(_layout.width, wrapPixels) * unitsPerPixel;
    const float blockHeight = _layout.height * unitsPerPixel;
    float left = r.xMin();
    if (_alignment == TextAlignment::Center) left = r.center().x - blockWidth * 0.5f;
    if (_alignment == TextAlignment::Right) left = r.xMax() - blockWidth;
    float top = r.yMax();
    if (_vertical == TextVerticalAlignment::Middle) top = r.center().y + blockHeight * 0.5f;
    if (_vertical == TextVerticalAlignment::Bottom) top = r.yMin() + blockHeight;

    if (WhollyOffScreen(toScreen, left, top, blockWidth, blockHeight, unitsPerPixel)) return;

    GlyphCache& glyphs = context.glyphs();
    auto pass = [&](Color c, Vec2 offset, int blur) {
        for (const PlacedGlyph& placed : _layout.glyphs) {
            const CachedGlyph* glyph = glyphs.Get(*placed.face, placed.codepoint, pixels, blur);
            if (!glyph || !glyph->hasBitmap) continue;
            const float x0 = left + (placed.x + static_cast<float>(glyph->left)) * unitsPerPixel + offset.x;
            // placed.y grows downwards and local y upwards, hence the subtraction: top 100, glyph
            // top 20, placed.y 30 at 2 units per pixel give 80.
            const float y1 = top + (static_cast<float>(glyph->top) - placed.y) * unitsPerPixel + offset.y;
            const float x1 = x0 + static_cast<float>(glyph->width) * unitsPerPixel;
            const float y0 = y1 - static_cast<float>(glyph->height) * unitsPerPixel;
            const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            // v0 belongs to the glyph's upper edge, so the bottom corners take v1.
            const Vec2 uvs[4] = {{glyph->u0, glyph->v1}, {glyph->u1, glyph->v1}, {glyph->u1, glyph->v0},
                                 {glyph->u0, glyph->v0}};
            context.TexturedQuad(glyphs.PageTexture(glyph->page), toScreen, corners, uvs, c);
        }
    };
    if (_shadowColor.a > 0.0f) {
        // Scaled by the text's alpha so both fade together: 0.5 under text at 0.4 draws at 0.2.
        const Color shadow = _shadowColor.WithAlpha(_shadowColor.a * color.a);
        // Soft shadows come from blurred glyphs: one pass, however soft.
        const int blur = std::clamp(static_cast<int>(std::lround(_shadowSoftness / unitsPerPixel)), 0, 24);
        pass(shadow, _shadowOffset, blur);
    }
    // Drawn after the shadow so that the letters lie on top of it.
    pass(color, {0, 0}, 0);
}

}  // namespace Platform::UI
