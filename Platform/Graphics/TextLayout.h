// Lays text out in pixels at one font size: lines broken at "\n" and, given a width, between
// words (a word longer than the width stays whole on its own line), kerning between neighbours,
// and each line aligned left, centred or right within the block. Positions are pens on the
// baseline, relative to the block's top-left corner, y down.
#pragma once

#include <string_view>
#include <vector>

#include "Platform/Graphics/Font.h"

namespace Platform {

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

struct PlacedGlyph {
    FontFace* face = nullptr;
    char32_t codepoint = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // first ascent to last descent
    int lines = 0;
    int pixelSize = 0;
};

// `maxWidth` 0 means no wrapping; lines are aligned within max(maxWidth, widest line).
TextBlock LayoutText(const Font& font, std::u32string_view text, int pixelSize, float maxWidth,
                     TextAlignment alignment, float lineSpacing = 1.0f);

}  // namespace Platform
