/*
 * Serves glyph data at many pixel sizes from one memory-mapped font file, using a separate SDL_ttf
 * font for each size. Open maps the file and loads size 32 as a probe, which shows that the bytes
 * are a font and later answers glyph-presence questions. The other calls ask AtSize for their
 * size, which finds or opens the font and keeps the list in most-recent-first order. AtSize may
 * close another size to make room, so use the pointer it returns before asking for a different
 * size.
 */
#include "Platform/Sdl/SdlFontFace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "Platform/Core/Log.h"

namespace Platform {

namespace {
bool EnsureTtf() {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("[Fonts] SDL_ttf could not start: ") + TTF_GetError());
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<SdlFontFace> SdlFontFace::Open(const std::string& path) {
    if (!EnsureTtf()) return nullptr;
    std::string error;
    std::optional<MappedFile> file = MappedFile::Open(path, &error);
    if (!file) {
        Log::Warning("[Fonts] Cannot read font file " + path + ": " + error);
        return nullptr;
    }
    std::shared_ptr<SdlFontFace> face(new SdlFontFace());
    // The mapping has to be in place before AtSize runs, because AtSize reads the font from it.
    face->_file = std::move(file);
    face->_name = std::filesystem::path(path).stem().string();
    face->_probe = face->AtSize(32);
    if (!face->_probe) {
        Log::Warning("[Fonts] Not a usable font: " + path);
        return nullptr;
    }
    return face;
}

// Once SDL_ttf has been shut down its fonts can no longer be closed, so they are left alone.
// Otherwise they close here, before the members go, while the mapping they read from still exists.
SdlFontFace::~SdlFontFace() {
    if (TTF_WasInit() <= 0) return;
    for (Sized& sized : _sizes) TTF_CloseFont(sized.font);
}

// Returns the font for a size, opening it on first use, or null when SDL_ttf refuses. Sizes below
// 1 count as 1.
TTF_Font* SdlFontFace::AtSize(int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    for (auto it = _sizes.begin(); it != _sizes.end(); ++it) {
        if (it->pixelSize != pixelSize) continue;
        // Splicing relinks the node without copying it, so the iterator is still valid for the
        // return.
        _sizes.splice(_sizes.begin(), _sizes, it);
        return it->font;
    }
    const auto bytes = _file->bytes();
    // SDL reads these bytes in place, so the mapping must outlive the font. The 1 passed to
    // TTF_OpenFontRW hands it the stream to close.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = TTF_OpenFontRW(memory, 1, pixelSize);
    if (!font) {
        Log::Warning(std::string("[Fonts] Cannot open ") + _name + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _sizes.push_front({pixelSize, font});
    // The probe must never be closed, as HasGlyph holds on to it. With 12 sizes open and the probe
    // last, opening a 13th moves the probe to the front and closes the size that is then last,
    // leaving 12.
    while (_sizes.size() > kOpenSizes) {
        if (_sizes.back().font == _probe) {
            _sizes.splice(_sizes.begin(), _sizes, std::prev(_sizes.end()));
            continue;
        }
        TTF_CloseFont(_sizes.back().font);
        _sizes.pop_back();
    }
    return font;
}

// Whether a glyph exists does not depend on size, so the probe answers and the order of open sizes
// stays untouched.
bool SdlFontFace::HasGlyph(char32_t codepoint) const {
    return _probe && TTF_GlyphIsProvided32(_probe, static_cast<Uint32>(codepoint)) != 0;
}

FontMetrics SdlFontFace::Metrics(int pixelSize) {
    FontMetrics metrics;
    TTF_Font* font = AtSize(pixelSize);
    if (!font) return metrics;
    metrics.ascent = static_cast<float>(TTF_FontAscent(font));
    // SDL_ttf gives the descent as a negative offset from the baseline; here it becomes a positive
    // distance, so -7 is stored as 7.
    metrics.descent = static_cast<float>(-TTF_FontDescent(font));
    metrics.lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    return metrics;
}

float SdlFontFace::Advance(char32_t codepoint, int pixelSize) {
    TTF_Font* font = AtSize(pixelSize);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!font || TTF_GlyphMetrics32(font, static_cast<Uint32>(codepoint), &minX, &maxX, &minY, &maxY, &advance) != 0) {
        return 0.0f;
    }
    return static_cast<float>(advance);
}

float SdlFontFace::Kerning(char32_t previous, char32_t codepoint, int pixelSize) {
    TTF_Font* font = AtSize(pixelSize);
    if (!font) return 0.0f;
    return static_cast<float>(
        TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(previous), static_cast<Uint32>(codepoint)));
}

// False means the size could not be opened or the font lacks the glyph. True with no coverage
// means a glyph that draws nothing, whose advance still counts.
bool SdlFontFace::Rasterize(char32_t codepoint, int pixelSize, GlyphBitmap& out) {
    out = GlyphBitmap{};
    TTF_Font* font = AtSize(pixelSize);
    if (!font || !HasGlyph(codepoint)) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    TTF_GlyphMetrics32(font, static_cast<Uint32>(codepoint), &minX, &maxX, &minY, &maxY, &advance);
    out.advance = static_cast<float>(advance);
    // Drawn in white, the glyph's shape is carried by alpha alone, the only channel kept below.
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(codepoint), SDL_Color{255, 255, 255, 255});
    if (!rendered) return true;  // blank glyphs (spaces) render nothing
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return true;
    SDL_LockSurface(surface);
    // The surface spans the whole line height (its top is the ascent line) and starts at the pen,
    // or left of it by a negative bearing. Crop to the inked pixels.
    int x0 = surface->w, x1 = -1, y0 = surface->h, y1 = -1;
    // Rows are stepped by pitch in bytes, since they may be padded. In ARGB8888 alpha is the top
    // byte, hence the shift by 24.
    auto alphaAt = [surface](int x, int y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        return static_cast<std::uint8_t>(row[x] >> 24);
    };
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (alphaAt(x, y) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // With no inked pixel x1 and y1 are still -1, so the test fails and the box stays unset.
    if (x1 >= x0 && y1 >= y0) {
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        // With minX -2 and ink from column 0, left is -2; with minX 3 and ink from column 3, left
        // is 3. For top, an ascent of 25 and a first inked row of 7 give 18 above the baseline.
        out.left = std::min(0, minX) + x0;
        out.top = TTF_FontAscent(font) - y0;
        out.coverage.resize(static_cast<std::size_t>(out.width * out.height));
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                out.coverage[static_cast<std::size_t>(y * out.width + x)] = alphaAt(x0 + x, y0 + y);
            }
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace Platform
