/*
 * Draws small scenes with the software rasteriser and reads single pixels back to check coverage,
 * blending, texturing and threading. Drawing takes place between BeginFrame, which clears to a
 * colour, and EndFrame, and pixels are read after that. Expected values are exact where the
 * arithmetic allows it, and within one step where blending rounds.
 */
#include <gtest/gtest.h>

#include "Platform/Graphics/SoftwareRenderBackend.h"

using namespace Platform;

namespace {

RenderVertex At(float x, float y, Rgba8 color) { return RenderVertex{x, y, color, 0, 0}; }

// The two triangles share the diagonal from corner 0 to corner 2, so even a plain rectangle
// depends on that edge being filled exactly once. Texture 0 draws with the vertex colour alone.
void Quad(SoftwareRenderBackend& backend, float x0, float y0, float x1, float y1, Rgba8 color,
          BlendMode blend = BlendMode::Alpha) {
    const RenderVertex v[4] = {At(x0, y0, color), At(x1, y0, color), At(x1, y1, color), At(x0, y1, color)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    backend.DrawTriangles(0, blend, v, 4, indices, 6);
}

// Alpha is left out of the comparison, so only the visible colour counts.
int CountPixels(SoftwareRenderBackend& backend, Rgba8 color) {
    int count = 0;
    for (int y = 0; y < backend.Height(); ++y) {
        for (int x = 0; x < backend.Width(); ++x) {
            const Rgba8 p = backend.PixelAt(x, y);
            if (p.r == color.r && p.g == color.g && p.b == color.b) ++count;
        }
    }
    return count;
}

}  // namespace

TEST(SoftwareRenderBackend, AQuadCoversExactlyThePixelsWhoseCentresItContains) {
    SoftwareRenderBackend backend(64, 64, 1);
    backend.BeginFrame({0, 0, 0, 255});
    Quad(backend, 10, 10, 20, 30, {255, 0, 0, 255});
    backend.EndFrame();
    // Centres lie at half pixels: columns 10.5 to 19.5 and rows 10.5 to 29.5 are inside, giving 10
    // by 20. Column 20 has its centre at 20.5 and stays clear.
    EXPECT_EQ(CountPixels(backend, {255, 0, 0, 255}), 10 * 20);
    EXPECT_EQ(backend.PixelAt(10, 10).r, 255);
    EXPECT_EQ(backend.PixelAt(9, 10).r, 0);
    EXPECT_EQ(backend.PixelAt(19, 29).r, 255);
    EXPECT_EQ(backend.PixelAt(20, 29).r, 0);
}

TEST(SoftwareRenderBackend, TranslucentTrianglesSharingAnEdgeBlendEachPixelOnce) {
    SoftwareRenderBackend backend(64, 64, 1);
    backend.BeginFrame({0, 0, 0, 255});
    // A quad split along a slanted diagonal: a pixel drawn twice would be brighter.
    const Rgba8 half{255, 255, 255, 128};
    const RenderVertex v[4] = {At(3.3f, 5.1f, half), At(50.7f, 2.2f, half), At(60.1f, 58.9f, half), At(1.4f, 40.6f, half)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    backend.DrawTriangles(0, BlendMode::Alpha, v, 4, indices, 6);
    backend.EndFrame();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // White at alpha 128 over black gives 128. A pixel on the diagonal drawn by both
            // triangles would reach about 192, and one missed by both would be 0, which this check
            // accepts as background.
            const int r = backend.PixelAt(x, y).r;
            EXPECT_TRUE(r == 0 || r == 128) << "pixel " << x << "," << y << " = " << r;
        }
    }
}

TEST(SoftwareRenderBackend, BlendModesMixAsExpected) {
    SoftwareRenderBackend backend(8, 8, 1);
    backend.BeginFrame({100, 100, 100, 255});
    Quad(backend, 0, 0, 4, 8, {200, 0, 0, 128});
    Quad(backend, 4, 0, 8, 8, {100, 50, 0, 255}, BlendMode::Additive);
    backend.EndFrame();
    // Red is 200 * 128/255 + 100 * 127/255, about 150. Green has only the background's share,
    // about 50.
    const Rgba8 over = backend.PixelAt(1, 1);
    EXPECT_NEAR(over.r, 150, 1);
    EXPECT_NEAR(over.g, 50, 1);
    EXPECT_EQ(over.a, 255);
    const Rgba8 added = backend.PixelAt(6, 1);
    // Additive blending sums the channels: 100 + 100, 100 + 50 and 100 + 0.
    EXPECT_EQ(added.r, 200);
    EXPECT_EQ(added.g, 150);
    EXPECT_EQ(added.b, 100);
}

TEST(SoftwareRenderBackend, TexturesAreSampledAndTintedByTheVertexColour) {
    SoftwareRenderBackend backend(16, 16, 1);
    // Row by row from the top: white, blue, then green and a fully transparent white.
    const std::uint8_t texels[4 * 4] = {255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 0};
    const TextureId texture = backend.CreateTexture(2, 2, texels, false);
    backend.BeginFrame({0, 0, 0, 255});
    const Rgba8 red{255, 0, 0, 255};
    // The quad stretches the 2x2 texture over 16 pixels, so each texel covers an 8 by 8 block. The
    // pixels read below lie well inside their blocks.
    const RenderVertex v[4] = {{0, 0, red, 0, 0}, {16, 0, red, 1, 0}, {16, 16, red, 1, 1}, {0, 16, red, 0, 1}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    backend.DrawTriangles(texture, BlendMode::Alpha, v, 4, indices, 6);
    backend.EndFrame();
    EXPECT_EQ(backend.PixelAt(2, 2).r, 255);   // white texel tinted red
    EXPECT_EQ(backend.PixelAt(12, 2).r, 0);    // blue texel tinted red is black
    EXPECT_EQ(backend.PixelAt(12, 12).r, 0);   // transparent texel leaves the clear colour
}

TEST(SoftwareRenderBackend, TheThreadCountDoesNotChangeThePicture) {
    // The triangles overlap and are translucent, so the result depends on their order. Splitting
    // the work over threads must keep that order for every pixel.
    auto draw = [](int threads) {
        SoftwareRenderBackend backend(300, 500, threads);
        backend.BeginFrame({10, 20, 30, 255});
        for (int i = 0; i < 40; ++i) {
            const auto f = static_cast<float>(i);
            // With i up to 39 the channels stay within a byte: red reaches 234 and blue falls to
            // 55.
            const Rgba8 c{static_cast<std::uint8_t>(i * 6), 90, static_cast<std::uint8_t>(250 - i * 5), 140};
            const RenderVertex v[3] = {At(f * 7, f * 11, c), At(300 - f * 3, f * 9 + 40, c), At(f * 5 + 20, 500 - f * 4, c)};
            const int indices[3] = {0, 1, 2};
            backend.DrawTriangles(0, BlendMode::Alpha, v, 3, indices, 3);
        }
        backend.EndFrame();
        std::vector<std::uint8_t> pixels;
        backend.ReadPixels(pixels);
        return pixels;
    };
    // The buffers are compared byte for byte, so even a rounding difference between thread counts
    // fails.
    EXPECT_EQ(draw(1), draw(4));
}
