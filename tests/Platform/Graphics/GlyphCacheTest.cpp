// Atlas pages: small ones for ordinary text, a page of its own size class for a glyph too big for
// one, and the page's own size behind every glyph's texture coordinates.
#include <gtest/gtest.h>

#include <utility>

#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/NullRenderBackend.h"

using namespace Platform;

namespace {

// A face whose glyph for codepoint N is a solid box N pixels wide and half as high.
class GlyphCacheBoxFace final : public FontFace {
public:
    std::string_view Name() const override { return "boxes"; }
    bool HasGlyph(char32_t) const override { return true; }
    FontMetrics Metrics(int pixelSize) override { return {static_cast<float>(pixelSize), 0, static_cast<float>(pixelSize)}; }
    float Advance(char32_t codepoint, int) override { return static_cast<float>(codepoint); }
    float Kerning(char32_t, char32_t, int) override { return 0; }
    bool Rasterize(char32_t codepoint, int, GlyphBitmap& out) override {
        out.width = static_cast<int>(codepoint);
        out.height = static_cast<int>(codepoint) / 2;
        out.advance = static_cast<float>(codepoint);
        out.coverage.assign(static_cast<std::size_t>(out.width * out.height), 255);
        return true;
    }
};

}  // namespace

TEST(GlyphCache, OrdinaryTextTakesOneSmallPageAndABigGlyphAPageOfItsSize) {
    NullRenderBackend backend;
    GlyphCache cache(backend);
    GlyphCacheBoxFace face;
    struct Case {
        char32_t width;
        int page, pageSize;
    };
    // 40-wide boxes share the first page; 700 and 1500 do not fit a 512 page (1500 was not drawn at
    // all when a page was 1024 and nothing bigger was made); a small glyph after them still goes
    // to the first page.
    for (const Case c : {Case{40, 0, 512}, Case{41, 0, 512}, Case{700, 1, 1024}, Case{1500, 2, 2048}, Case{42, 0, 512}}) {
        SCOPED_TRACE(static_cast<int>(c.width));
        const CachedGlyph* glyph = cache.Get(face, c.width, 20);
        ASSERT_NE(glyph, nullptr);
        ASSERT_TRUE(glyph->hasBitmap);
        EXPECT_EQ(glyph->page, c.page);
        EXPECT_EQ(backend.TextureSize(cache.PageTexture(glyph->page)), std::pair(c.pageSize, c.pageSize));
        EXPECT_FLOAT_EQ((glyph->u1 - glyph->u0) * static_cast<float>(c.pageSize), static_cast<float>(c.width));
        EXPECT_FLOAT_EQ((glyph->v1 - glyph->v0) * static_cast<float>(c.pageSize), static_cast<float>(c.width / 2));
    }
    EXPECT_EQ(backend.LiveTextures(), 3);
    EXPECT_EQ(cache.Get(face, 2100, 20), nullptr);  // bigger than any page
}

TEST(GlyphCache, WhenEveryPageIsFullTheCacheStartsAfreshOnItsPages) {
    NullRenderBackend backend;
    GlyphCache cache(backend);
    GlyphCacheBoxFace face;
    // 500 x 250 boxes: two to a 512 page.
    for (int i = 0; i < 2 * GlyphCache::kMaxPages; ++i) {
        ASSERT_NE(cache.Get(face, 500, 20 + i), nullptr);
    }
    EXPECT_EQ(cache.pageCount(), GlyphCache::kMaxPages);
    const CachedGlyph* next = cache.Get(face, 500, 100);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->page, 0);
    EXPECT_EQ(cache.glyphCount(), 1);
    EXPECT_EQ(backend.LiveTextures(), GlyphCache::kMaxPages);
}
