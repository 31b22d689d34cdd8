// A font face through SDL_ttf: the file is mapped into memory once and opened from there once per
// pixel size in use (the most recent sizes are kept open), glyphs are rendered with TTF's blended
// (smooth) mode and cropped to their inked box. Mapped, a face costs only the pages FreeType reads,
// not its file's size: the fallback faces, each seven times the game's own, are rarely read past
// their tables.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/MappedFile.h"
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
    std::optional<MappedFile> _file;
    std::list<Sized> _sizes;  // most recently used first
    TTF_Font* _probe = nullptr;  // for glyph presence, at any size
};

}  // namespace Platform
