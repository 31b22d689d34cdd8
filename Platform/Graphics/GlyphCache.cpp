/*
 * Turns glyphs into rectangles of atlas textures. Get looks a glyph up by face, codepoint, size
 * and blur; on a miss it rasterises it, blurs it if asked, has Place reserve room on a page,
 * uploads the pixels and stores the texture coordinates. Place fills pages in rows called shelves
 * and adds pages up to a limit. When it finds no room, Get empties the cache and tries once more,
 * so a glyph pointer holds only until the next Clear, which a later Get may cause.
 */
#include "Platform/Graphics/GlyphCache.h"

#include <algorithm>

namespace Platform {

namespace {

constexpr int kPadding = 1;  // keeps bilinear sampling from bleeding into a neighbour

// Grows the bitmap by `radius` on each side and softens it with two box blurs (close to a
// gaussian of that radius).
void Blur(GlyphBitmap& bitmap, int radius) {
    const int w = bitmap.width + 2 * radius;
    const int h = bitmap.height + 2 * radius;
    std::vector<float> a(static_cast<std::size_t>(w * h), 0.0f), b(a.size(), 0.0f);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            a[static_cast<std::size_t>((y + radius) * w + x + radius)] = bitmap.coverage[static_cast<std::size_t>(y * bitmap.width + x)];
        }
    }
    // Two passes of half the radius spread the coverage over the added margin. For radius 4, r is
    // 2 and the window 5 pixels wide, and two passes reach 4 pixels outwards.
    const int r = std::max(1, radius / 2);
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {  // horizontal, a -> b
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                for (int k = -r; k <= r; ++k) sum += a[static_cast<std::size_t>(y * w + std::clamp(x + k, 0, w - 1))];
                b[static_cast<std::size_t>(y * w + x)] = sum * norm;
            }
        }
        for (int y = 0; y < h; ++y) {  // vertical, b -> a
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                for (int k = -r; k <= r; ++k) sum += b[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1) * w + x)];
                a[static_cast<std::size_t>(y * w + x)] = sum * norm;
            }
        }
    }
    bitmap.coverage.resize(a.size());
    // Adding 0.5 rounds to the nearest value, and the cap keeps 255 + 0.5 within a byte.
    for (std::size_t i = 0; i < a.size(); ++i) bitmap.coverage[i] = static_cast<std::uint8_t>(std::min(255.0f, a[i] + 0.5f));
    bitmap.width = w;
    bitmap.height = h;
    // The box grew around the glyph, so its origin moves out by the same amount and the glyph
    // stays in place. `top` increases because it is measured upwards.
    bitmap.left -= radius;
    bitmap.top += radius;
}

}  // namespace

GlyphCache::GlyphCache(RenderBackend& backend) : _backend(backend) {}

GlyphCache::~GlyphCache() = default;

GlyphCache& GlyphCache::For(RenderBackend& backend) {
    static const char key = 0;
    if (auto* cache = static_cast<GlyphCache*>(backend.GetAttachment(&key))) return *cache;
    return static_cast<GlyphCache&>(backend.SetAttachment(&key, std::make_unique<GlyphCache>(backend)));
}

void GlyphCache::Clear() {
    _glyphs.clear();
    // Pages and their textures stay allocated; only the packing restarts at the top left of each.
    for (Page& page : _pages) page.shelfY = page.shelfHeight = page.cursorX = 0;
}

bool GlyphCache::Place(int width, int height, int& pageIndex, int& x, int& y) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    if (w > kMaxPageSize || h > kMaxPageSize) return false;
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        Page& page = _pages[i];
        if (w > page.size || h > page.size) continue;
        // Closes the shelf when the row is full. At cursorX 500 on a page of 512, a glyph 20 wide
        // needs 21, so it goes below the tallest glyph of the row.
        if (page.cursorX + w > page.size) {
            page.shelfY += page.shelfHeight;
            page.shelfHeight = 0;
            page.cursorX = 0;
        }
        if (page.shelfY + h > page.size) continue;
        x = page.cursorX;
        y = page.shelfY;
        page.cursorX += w;
        page.shelfHeight = std::max(page.shelfHeight, h);
        pageIndex = static_cast<int>(i);
        return true;
    }
    if (static_cast<int>(_pages.size()) >= kMaxPages) return false;
    // A page starts at 512 and doubles until the padded glyph fits: one 700 pixels wide needs 701
    // and gets a page of 1024.
    Page page;
    while (page.size < w || page.size < h) page.size *= 2;
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(page.size) * static_cast<std::size_t>(page.size) * 4, 0);
    // Transparent white rather than black, so that filtering at a glyph's edge blends alpha alone
    // and does not darken the colour.
    for (std::size_t i = 0; i < clear.size(); i += 4) clear[i] = clear[i + 1] = clear[i + 2] = 255;
    page.texture = _backend.CreateTexture(page.size, page.size, clear.data(), true);
    _pages.push_back(page);
    // Recurses once at most, because the new page is empty and large enough.
    return Place(width, height, pageIndex, x, y);
}

const CachedGlyph* GlyphCache::Get(FontFace& face, char32_t codepoint, int pixelSize, int blur) {
    const Key key{&face, codepoint, pixelSize, blur};
    if (auto found = _glyphs.find(key); found != _glyphs.end()) return &found->second;

    GlyphBitmap bitmap;
    ++_rasterizations;
    // A failure is not stored, so the next request asks the face again.
    if (!face.Rasterize(codepoint, pixelSize, bitmap)) return nullptr;
    if (blur > 0 && bitmap.width > 0 && bitmap.height > 0) Blur(bitmap, blur);
    CachedGlyph glyph;
    glyph.advance = bitmap.advance;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    // A glyph without pixels takes no room on a page but is still cached, since its advance is
    // needed.
    if (bitmap.width > 0 && bitmap.height > 0) {
        int page = 0, x = 0, y = 0;
        if (!Place(bitmap.width, bitmap.height, page, x, y)) {
            Clear();
            // A second failure means that the padded glyph exceeds kMaxPageSize, or that the page
            // limit is reached and none of the pages is large enough for it.
            if (!Place(bitmap.width, bitmap.height, page, x, y)) return nullptr;
        }
        _upload.resize(static_cast<std::size_t>(bitmap.width * bitmap.height) * 4);
        for (std::size_t i = 0; i < bitmap.coverage.size(); ++i) {
            _upload[i * 4] = _upload[i * 4 + 1] = _upload[i * 4 + 2] = 255;
            _upload[i * 4 + 3] = bitmap.coverage[i];
        }
        _backend.UpdateTexture(_pages[static_cast<std::size_t>(page)].texture, x, y, bitmap.width, bitmap.height,
                               _upload.data());
        glyph.hasBitmap = true;
        glyph.page = page;
        const auto size = static_cast<float>(_pages[static_cast<std::size_t>(page)].size);
        // Coordinates are fractions of this page's own size, as pages differ: x 128 gives 0.25 on
        // a page of 512 and 0.125 on one of 1024.
        glyph.u0 = static_cast<float>(x) / size;
        glyph.v0 = static_cast<float>(y) / size;
        glyph.u1 = static_cast<float>(x + bitmap.width) / size;
        glyph.v1 = static_cast<float>(y + bitmap.height) / size;
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

}  // namespace Platform
