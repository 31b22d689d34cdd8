// Fonts: a face is one font file that can rasterise its glyphs at any pixel size; a Font is a
// list of faces tried in order, so a glyph missing from the first (a symbol Quicksand lacks) comes
// from the next (DejaVu Sans).
//
// Sizes are em sizes in output pixels. Bitmaps are 8-bit coverage, placed relative to the pen on
// the baseline: the bitmap's top-left pixel lies `left` pixels right of the pen and `top` pixels
// above the baseline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0.0f;
    std::vector<std::uint8_t> coverage;  // width * height, rows top first
};

struct FontMetrics {
    float ascent = 0.0f;      // above the baseline, positive
    float descent = 0.0f;     // below the baseline, positive
    float lineHeight = 0.0f;  // baseline to baseline
};

class FontFace {
public:
    virtual ~FontFace() = default;
    virtual std::string_view Name() const = 0;
    virtual bool HasGlyph(char32_t codepoint) const = 0;
    virtual FontMetrics Metrics(int pixelSize) = 0;
    virtual float Advance(char32_t codepoint, int pixelSize) = 0;
    virtual float Kerning(char32_t previous, char32_t codepoint, int pixelSize) = 0;
    // False when the face cannot draw the glyph; a blank glyph (a space) gives an empty bitmap.
    virtual bool Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) = 0;
};

class Font {
public:
    explicit Font(std::vector<std::shared_ptr<FontFace>> faces);

    // The face that draws this codepoint: the first that has it, else the first face.
    FontFace& FaceFor(char32_t codepoint) const;
    FontFace& Primary() const { return *_faces.front(); }
    const std::vector<std::shared_ptr<FontFace>>& Faces() const { return _faces; }

private:
    std::vector<std::shared_ptr<FontFace>> _faces;
};

}  // namespace Platform
