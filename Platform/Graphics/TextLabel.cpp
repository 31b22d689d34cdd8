/*
 * Turns a string into textured quads at the label's transform. Setting the text decodes it to
 * codepoints, and Draw lays those out in whole pixels at the size they take on screen, then scales
 * the result back to local units and through the world matrix. The layout is kept between draws.
 * Glyph bitmaps are fetched from the cache on each pass, the shadow's pass before the text's.
 */
#include "Platform/Graphics/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Assert.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/WorldRenderer.h"
#include "Platform/Runtime/Transform.h"

namespace Platform {

// Rounds before clamping: 2.4 gives 4, 31.6 gives 32 and 500 gives 320. At a limit only the
// sharpness changes, because Draw derives its units per pixel from the clamped value.
int TextPixelSize(float emPixels) { return std::clamp(static_cast<int>(std::lround(emPixels)), 4, 320); }

void TextLabel::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _codepoints = DecodeUtf8(_text);
    _layoutDirty = true;
    MarkVisibleChange(*this);
}

void TextLabel::SetFontSize(float worldUnits) {
    // Zero would make unitsPerPixel zero in Draw, which divides the wrap width by it.
    DECANT_ASSERT(worldUnits > 0, "TextLabel::SetFontSize: the size must be positive");
    AssignVisible(*this, _fontSize, worldUnits);
}

void TextLabel::Draw(WorldDrawContext& context) {
    if (_codepoints.empty() || _color.a <= 0.0f) return;
    if (!_font) _font = Fonts::Default();
    // With no default font nothing is drawn, and the next draw asks again.
    if (!_font) return;
    const Affine2 world = transform().LocalToWorld();
    // The root of the area scale gives one factor for uneven scaling (4 by 1 gives 2); fabs keeps
    // mirrored transforms, whose determinant is negative, usable.
    const float worldScale = std::sqrt(std::fabs(world.a * world.d - world.b * world.c));
    if (worldScale <= 1e-6f) return;
    const int pixels = TextPixelSize(_fontSize * worldScale * context.pixelsPerUnit());
    const float unitsPerPixel = _fontSize / static_cast<float>(pixels);  // local units
    const float wrapPixels = _wrapWidth > 0 ? _wrapWidth / unitsPerPixel : 0.0f;
    if (_layoutDirty || pixels != _layoutPixels || wrapPixels != _layoutWrap) {
        _layout = LayoutText(*_font, _codepoints, pixels, wrapPixels, _alignment);
        _layoutPixels = pixels;
        _layoutWrap = wrapPixels;
        _layoutDirty = false;
    }
    // Must match the box LayoutText aligned its lines in, or centred and right-aligned text would
    // shift from the origin.
    const float boxWidth = std::max(_layout.width, wrapPixels);
    float originX = 0.0f;
    if (_alignment == TextAlignment::Center) originX = -boxWidth * 0.5f;
    if (_alignment == TextAlignment::Right) originX = -boxWidth;
    float originY = 0.0f;  // the block's top, in pixels above the origin
    if (_vertical == TextVerticalAlignment::Middle) originY = _layout.height * 0.5f;
    if (_vertical == TextVerticalAlignment::Bottom) originY = _layout.height;
    _lastSize = {boxWidth * unitsPerPixel, _layout.height * unitsPerPixel};

    GlyphCache& glyphs = context.glyphs();
    auto drawPass = [&](Color color, Vec2 offset) {
        for (const PlacedGlyph& placed : _layout.glyphs) {
            const CachedGlyph* glyph = glyphs.Get(*placed.face, placed.codepoint, pixels);
            if (!glyph || !glyph->hasBitmap) continue;
            const float x0 = (originX + placed.x + static_cast<float>(glyph->left)) * unitsPerPixel + offset.x;
            // Layout y runs down and local y up, so the baseline is subtracted while the bitmap's
            // top rises above it.
            const float y1 = (originY - placed.y + static_cast<float>(glyph->top)) * unitsPerPixel + offset.y;
            const float x1 = x0 + static_cast<float>(glyph->width) * unitsPerPixel;
            const float y0 = y1 - static_cast<float>(glyph->height) * unitsPerPixel;
            const Vec2 corners[4] = {world.Apply({x0, y0}), world.Apply({x1, y0}), world.Apply({x1, y1}),
                                     world.Apply({x0, y1})};
            const Vec2 uvs[4] = {{glyph->u0, glyph->v1}, {glyph->u1, glyph->v1}, {glyph->u1, glyph->v0},
                                 {glyph->u0, glyph->v0}};
            context.DrawTexturedQuad(glyphs.PageTexture(glyph->page), BlendMode::Alpha, corners, uvs, color);
        }
    };
    if (_shadowColor.a > 0.0f) {
        const Color shadow = _shadowColor.WithAlpha(_shadowColor.a * _color.a);
        // world.Apply scales the offset up again, so it is divided by that scale first.
        const Vec2 offset{_shadowOffset.x / worldScale, _shadowOffset.y / worldScale};
        drawPass(shadow, offset);
    }
    drawPass(_color, {0, 0});
}

}  // namespace Platform
