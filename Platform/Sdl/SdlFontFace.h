// A font face through SDL_ttf: the file is read once into memory and opened once per pixel size
// in use (the most recent sizes are kept open), glyphs are rendered with TTF's blended (smooth)
// mode and cropped to their inked box.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Graphics/Font.h"

typedef struct _TTF_Font TTF_Font;

namespace Platform {

class SdlFontFace final : public FontFace {
public:
    // Null (and a warning) when the file cannot be read or is not a font.
    static std::shared_ptr<SdlFontFace> Open(const std::string& path);
    ~SdlFontFace() override;

    std::string_view Name() const override { return _name; }
    bool HasGlyph(char32_t codepoint) const override;
    FontMetrics Metrics(int pixelSize) override;
    float Advance(char32_t codepoint, int pixelSize) override;
    float Kerning(char32_t previous, char32_t codepoint, int pixelSize) override;
    bool Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) override;

private:
    SdlFontFace() = default;
    TTF_Font* AtSize(int pixelSize);

    struct Sized {
        int pixelSize;
        TTF_Font* font;
    };
    static constexpr std::size_t kOpenSizes = 12;

    std::string _name;
    std::vector<std::uint8_t> _file;
    std::list<Sized> _sizes;  // most recently used first
    TTF_Font* _probe = nullptr;  // for glyph presence, at any size
};

}  // namespace Platform
