// Shapes at rest are drawn from textures after their first frame: the pixels must stay what the
// triangles drew, shapes in motion must not fill the cache, and what is no longer drawn is released.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GraphicsFixture.h"
#include "Platform/Graphics/ShapeTextureCache.h"

using namespace Platform;

namespace {

class ShapeTextureCacheTest : public TestSupport::GraphicsFixture {
protected:
    ShapeTextureCacheTest() : GraphicsFixture(240, 320, HeadlessRenderer::Software) {}

    RenderBackend& backend() { return *presentation_->renderer(); }
    ShapeTextureCache& cache() { return *ShapeTextureCache::For(backend()); }

    std::vector<std::uint8_t> Frame() {
        app.AdvanceFrames(1);
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(backend().ReadPixels(pixels));
        return pixels;
    }

    // A wall, a gradient highlight and a dot, anti-aliased, at fractions of a pixel, over a
    // background, standing in for a flask's glass.
    void BuildGlass() {
        AddSprite(Sprite::Rectangle({20, 20})->WithGradient(Color::FromBytes(20, 24, 74), Color::FromBytes(58, 28, 96)),
                  Color::White(), -10);
        SpriteRenderer* wall = AddSprite(Sprite::TubeOutline({1.1f, 3.3f}, 0.55f, 0.11f), Color::FromBytes(214, 232, 255, 150), 1);
        SpriteRenderer* stripe = AddSprite(
            Sprite::Capsule({0.12f, 2.2f})->WithGradient(Color(1, 1, 1, 0.05f), Color(1, 1, 1, 1)), Color(1, 1, 1, 0.3f), 2);
        SpriteRenderer* dot = AddSprite(Sprite::Circle(0.3f), Color(1, 1, 1, 0.6f), 3);
        for (SpriteRenderer* r : {wall, stripe, dot}) r->SetAntialiased(true);
        wall->transform().SetLocalPosition({0.137f, -0.219f, 0});
        stripe->transform().SetLocalPosition({-0.31f, 0.05f, 0});
        dot->transform().SetLocalPosition({0.83f, 2.61f, 0});
        moving = dot;
    }

    SpriteRenderer* moving = nullptr;
};

}  // namespace

TEST_F(ShapeTextureCacheTest, ShapesAtRestAreDrawnFromTexturesWithTheSamePixels) {
    BuildGlass();
    const std::vector<std::uint8_t> direct = Frame();
    const int directTriangles = backend().LastFrameStats().triangles;
    Frame();  // seen again: rendered into textures
    const std::vector<std::uint8_t> cached = Frame();
    const int cachedTriangles = backend().LastFrameStats().triangles;

    EXPECT_EQ(cache().texturesAlive(), 3u);
    EXPECT_LT(cachedTriangles * 10, directTriangles) << "the shapes are still tessellated";
    ASSERT_EQ(direct.size(), cached.size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const int difference = std::abs(static_cast<int>(direct[i]) - static_cast<int>(cached[i]));
        worst = std::max(worst, difference);
        differing += difference > 0 ? 1 : 0;
    }
    // Coverage composited onto transparency and back rounds by a step or two at faint edges.
    EXPECT_LE(worst, 2);
    EXPECT_LT(differing, static_cast<int>(direct.size() / 200));
}

TEST_F(ShapeTextureCacheTest, MovingShapesStayUncachedAndWhatIsNoLongerDrawnIsReleased) {
    BuildGlass();
    for (int frame = 0; frame < 12; ++frame) {
        moving->transform().SetLocalPosition({0.83f, 2.61f - 0.013f * static_cast<float>(frame), 0});
        Frame();
    }
    EXPECT_EQ(cache().texturesAlive(), 2u) << "only the two shapes at rest";
    EXPECT_LE(cache().entries(), 2u + ShapeTextureCache::kKeepFrames + 1);

    moving->gameObject().SetActive(false);
    const std::int64_t before = cache().pixels();
    for (std::uint64_t frame = 0; frame <= ShapeTextureCache::kKeepFrames + 1; ++frame) Frame();
    EXPECT_EQ(cache().entries(), 2u);
    EXPECT_EQ(cache().pixels(), before);

}
