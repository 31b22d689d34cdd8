/*
 * Follows text from bytes to pixels: UTF-8 decoding, choice of a font face per character, line
 * layout, and labels drawn through the glyph cache. The cases that use Fonts::Default need the
 * fonts installed on the machine and stop at once without them. The label cases use the null
 * backend, whose recorded calls show where the glyphs landed.
 */
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "Platform/Core/TextEncoding.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Fonts.h"
#include "Platform/Graphics/GlyphCache.h"
#include "Platform/Graphics/TextLabel.h"
#include "Platform/Graphics/TextLayout.h"

using namespace Platform;

TEST(Fonts, TheGameFontIsFoundWithItsFallback) {
    const std::shared_ptr<Font> font = Fonts::Default();
    ASSERT_TRUE(font) << "install fonts-quicksand and fonts-dejavu-core";
    EXPECT_EQ(font->Primary().Name(), "Quicksand-Bold");
    EXPECT_EQ(font->FaceFor(U'A').Name(), "Quicksand-Bold");
    EXPECT_NE(font->FaceFor(U'\u2713').Name(), "Quicksand-Bold");  // a check mark comes from DejaVu
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x9C\x93"), std::u32string(U"A\u00E9\u2713"));
    // Each byte that can't be decoded gives its own U+FFFD, so the cut-off sequence E2 9C gives
    // two. The literal is split because the b would otherwise be read as another hex digit of
    // \xFF.
    EXPECT_EQ(DecodeUtf8("a\xFF" "b\xE2\x9C"), std::u32string(U"a\uFFFDb\uFFFD\uFFFD"));
}

TEST(TextLayout, WrapsBetweenWordsAndAlignsEachLine) {
    const std::shared_ptr<Font> font = Fonts::Default();
    ASSERT_TRUE(font);
    // A width of 0 means no limit, so this gives the natural width that the wrapped case is
    // measured against.
    const TextBlock one = LayoutText(*font, U"LEVEL 7 COMPLETED!", 40, 0, TextAlignment::Left);
    EXPECT_EQ(one.lines, 1);
    const TextBlock wrapped = LayoutText(*font, U"LEVEL 7 COMPLETED!", 40, one.width * 0.6f, TextAlignment::Center);
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_LE(wrapped.width, one.width * 0.6f + 1);
    EXPECT_GT(wrapped.height, one.height * 1.5f);
    // The second line ("COMPLETED!") starts at the left margin of its centred line.
    const PlacedGlyph& c = wrapped.glyphs[8];
    EXPECT_EQ(c.codepoint, U'C');
    EXPECT_GT(c.y, wrapped.glyphs[0].y);
    // A newline breaks the line even without a width limit.
    const TextBlock lines = LayoutText(*font, U"A\nB", 40, 0, TextAlignment::Left);
    EXPECT_EQ(lines.lines, 2);
}

class TextLabelTest : public TestSupport::GraphicsFixture {};

TEST_F(TextLabelTest, GlyphsAreRasterisedOnceAndReused) {
    ASSERT_TRUE(Fonts::Default());
    GameObject* object = GameObject::Create("label");
    auto* label = object->AddComponent<TextLabel>();
    label->SetText("LEVEL 11");
    label->SetFontSize(0.5f);
    app.AdvanceFrames(1);
    GlyphCache& cache = GlyphCache::For(*presentation_->renderer());
    // The counter only adds up over the cache's life, so an unchanged value means no glyph was
    // drawn anew.
    const int first = cache.rasterizations();
    EXPECT_EQ(first, 5);  // L, E, V, the space and 1; repeats come from the cache
    EXPECT_GT(null().Calls().size(), 0u);
    app.AdvanceFrames(3);
    EXPECT_EQ(cache.rasterizations(), first);
    // Every character was already seen at this size, so a changed text alone costs no rasterising.
    label->SetText("LEVEL 1");
    app.AdvanceFrames(1);
    EXPECT_EQ(cache.rasterizations(), first);
    label->SetText("LEVEL 12");
    app.AdvanceFrames(1);
    EXPECT_EQ(cache.rasterizations(), first + 1);  // only the new "2"
}

TEST_F(TextLabelTest, TheTextBlockIsCentredOnTheLabel) {
    ASSERT_TRUE(Fonts::Default());
    GameObject* object = GameObject::Create("label");
    object->transform().SetPosition({1, 0, 0});
    auto* label = object->AddComponent<TextLabel>();
    label->SetText("?");
    label->SetFontSize(1.0f);
    app.AdvanceFrames(1);
    // The label is the only thing drawn, so the extent of all recorded vertices is the extent of
    // its glyph.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& call : null().Calls()) {
        for (const RenderVertex& v : call.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
    }
    // 100 pixels per unit: the mark is centred on x = 1, i.e. pixel 600.
    EXPECT_NEAR((minX + maxX) * 0.5f, 600.0f, 6.0f);
    // One line is about 1.25 times the font size high; the wide margin leaves room for the font's
    // own metrics.
    EXPECT_NEAR(label->lastSize().y, 1.0f * 1.25f, 0.3f);
}
