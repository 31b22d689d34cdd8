// Rasterised glyphs kept on a backend: each glyph (face, codepoint, pixel size) is rasterised once
// and packed into atlas pages, so a frame's text draws from a few textures and a label drawn again
// costs no rasterisation. When every page is full the cache starts afresh.
//
// Pages are 512 x 512: one holds every glyph a screen of the game shows, and each page costs its
// whole size in the renderer (4 bytes a texel, 1 MiB here) from the moment it is made, used or
// not. A glyph too big for such a page gets a page of its own size class (up to kMaxPageSize).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

struct CachedGlyph {
    bool hasBitmap = false;
    int page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0, left = 0, top = 0;
    float advance = 0;
};

class GlyphCache final : public RenderBackend::Attachment {
public:
    static constexpr int kPageSize = 512;
    static constexpr int kMaxPageSize = 2048;
    static constexpr int kMaxPages = 16;

    explicit GlyphCache(RenderBackend& backend);
    ~GlyphCache() override;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The cache of this backend, made on first use and destroyed with the backend (its page
    // textures die with the backend).
    static GlyphCache& For(RenderBackend& backend);

    // Null when the face cannot draw the glyph at all. A blur radius (pixels) gives the glyph
    // softened, for shadows; its box grows by the radius on every side.
    const CachedGlyph* Get(FontFace& face, char32_t codepoint, int pixelSize, int blur = 0);
    TextureId PageTexture(int page) const { return _pages.at(static_cast<std::size_t>(page)).texture; }

    int rasterizations() const { return _rasterizations; }
    int glyphCount() const { return static_cast<int>(_glyphs.size()); }
    int pageCount() const { return static_cast<int>(_pages.size()); }
    int PageSize(int page) const { return _pages.at(static_cast<std::size_t>(page)).size; }
    void Clear();

private:
    struct Page {
        TextureId texture = 0;
        int size = kPageSize;
        int shelfY = 0;
        int shelfHeight = 0;
        int cursorX = 0;
    };
    struct Key {
        const FontFace* face;
        char32_t codepoint;
        int pixelSize;
        int blur;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.face) ^ (static_cast<std::size_t>(k.codepoint) * 0x9E3779B1u) ^
                   (static_cast<std::size_t>(k.pixelSize) << 40) ^ (static_cast<std::size_t>(k.blur) << 52);
        }
    };

    bool Place(int width, int height, int& page, int& x, int& y);

    RenderBackend& _backend;
    std::vector<Page> _pages;
    std::unordered_map<Key, CachedGlyph, KeyHash> _glyphs;
    std::vector<std::uint8_t> _upload;
    int _rasterizations = 0;
};

}  // namespace Platform
