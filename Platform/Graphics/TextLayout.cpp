/*
 * Places glyphs in two passes. The first moves a pen along each line from zero, adding kerning and
 * advances, and records which glyphs belong to which line. The second shifts the lines sideways
 * for the alignment and sets their baselines; it has to wait because the box can be as wide as the
 * widest line, known only at the end.
 */
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>

namespace Platform {

namespace {

// A half-open range of indices into block.glyphs, so the glyphs can stay in one flat vector while
// lines are cut from it.
struct Line {
    std::size_t begin = 0;  // glyph range in the block
    std::size_t end = 0;
    float width = 0.0f;
};

}  // namespace

TextBlock LayoutText(const Font& font, std::u32string_view text, int pixelSize, float maxWidth,
                     TextAlignment alignment, float lineSpacing) {
    TextBlock block;
    block.pixelSize = pixelSize;
    const FontMetrics metrics = font.Primary().Metrics(pixelSize);
    const float lineHeight = metrics.lineHeight * lineSpacing;

    // Starting with one line gives empty text a height of one ascent plus one descent.
    std::vector<Line> lines(1);
    float pen = 0.0f;
    char32_t previous = 0;
    // Only meaningful while lineHasBreak is set.
    std::size_t lastBreak = 0;      // first glyph after the last space on this line
    bool lineHasBreak = false;

    auto newLine = [&](std::size_t begin) {
        lines.back().end = begin;
        lines.push_back(Line{begin, begin, 0.0f});
        // Zero stops kerning between the last character of one line and the first of the next.
        previous = 0;
        lineHasBreak = false;
    };

    for (char32_t c : text) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            lines.back().width = pen;
            newLine(block.glyphs.size());
            pen = 0.0f;
            continue;
        }
        FontFace& face = font.FaceFor(c);
        if (previous != 0) pen += face.Kerning(previous, c, pixelSize);
        const float advance = face.Advance(c, pixelSize);
        // Spaces may run past the width without wrapping, and a word with no space before it on
        // its line is left whole.
        if (maxWidth > 0.0f && c != U' ' && pen + advance > maxWidth && lineHasBreak) {
            // Move the word started after the last space to a new line.
            const std::size_t wordBegin = lastBreak;
            const float wordStart = block.glyphs[wordBegin].x;
            // The line ends before the spaces that preceded the word (they draw nothing).
            std::size_t lineEnd = wordBegin;
            while (lineEnd > lines.back().begin && block.glyphs[lineEnd - 1].codepoint == U' ') --lineEnd;
            lines.back().width = lineEnd > lines.back().begin ? block.glyphs[lineEnd - 1].x +
                                                                    block.glyphs[lineEnd - 1].face->Advance(
                                                                        block.glyphs[lineEnd - 1].codepoint, pixelSize)
                                                              : 0.0f;
            // The dropped spaces stay in block.glyphs but belong to no line, so the alignment pass
            // skips them.
            lines.back().end = lineEnd;
            lines.push_back(Line{wordBegin, wordBegin, 0.0f});
            lineHasBreak = false;
            for (std::size_t i = wordBegin; i < block.glyphs.size(); ++i) block.glyphs[i].x -= wordStart;
            // With the word starting at 60 and the pen at 90, the word moves to 0 and the pen to
            // 30.
            pen -= wordStart;
        }
        block.glyphs.push_back(PlacedGlyph{&face, c, pen, 0.0f});
        pen += advance;
        previous = c;
        if (c == U' ') {
            lastBreak = block.glyphs.size();
            lineHasBreak = true;
        }
    }
    lines.back().end = block.glyphs.size();
    {
        // The last line's width, without trailing spaces.
        Line& last = lines.back();
        std::size_t end = last.end;
        while (end > last.begin && block.glyphs[end - 1].codepoint == U' ') --end;
        last.width = end > last.begin ? block.glyphs[end - 1].x +
                                            block.glyphs[end - 1].face->Advance(block.glyphs[end - 1].codepoint, pixelSize)
                                      : 0.0f;
    }

    for (const Line& line : lines) block.width = std::max(block.width, line.width);
    // With a widest line of 80 and maxWidth 100, a centred line of 60 shifts by 20; a single word
    // 130 wide would stretch the box to 130.
    const float boxWidth = std::max(block.width, maxWidth);
    block.lines = static_cast<int>(lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float offset = 0.0f;
        if (alignment == TextAlignment::Center) offset = (boxWidth - line.width) * 0.5f;
        if (alignment == TextAlignment::Right) offset = boxWidth - line.width;
        const float baseline = metrics.ascent + lineHeight * static_cast<float>(l);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            block.glyphs[i].x += offset;
            block.glyphs[i].y = baseline;
        }
    }
    // Three lines with ascent 12, descent 4 and line height 20 have baselines at 12, 32 and 52,
    // and a height of 56.
    block.height = metrics.ascent + metrics.descent + lineHeight * static_cast<float>(lines.size() - 1);
    return block;
}

}  // namespace Platform
