/*
 * Renders one diagnostic scene twice without a display, once for each headless renderer kind, and
 * compares the colours at five points channel by channel. Each round gives a fresh app its own
 * presentation, builds the scene, advances two frames and reads the pixels back into a Frame. The
 * samples gather in `seen`, so the comparison can only run once both rounds are over.
 */
#include <gtest/gtest.h>

#include "Platform/Diagnostics/DiagnosticScene.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/PresentationBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/HeadlessApp.h"

using namespace Platform;

namespace {

struct Frame {
    int width = 0;
    std::vector<std::uint8_t> rgba;
    // Finds the pixel through the main camera, so the scene that was drawn must still exist.
    // Nothing clamps the result: the point has to lie inside the frame.
    const std::uint8_t* At(Vec2 world) const {
        const Vec2 p = Camera::main()->View().WorldToPixel(world);
        return &rgba[(static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(p.x)) * 4];
    }
};

}  // namespace

// The window draws through SDL's renderer; its software form shows the same frame without a
// display. Liquid, glass body and sky must agree with this layer's own rasteriser.
TEST(SdlRenderBackend, DrawsTheSameFrameAsTheSoftwareRasteriser) {
    DiagnosticPalette palette;
    palette.liquids = {Color::FromBytes(255, 95, 130), Color::FromBytes(32, 161, 242), Color::FromBytes(255, 240, 0)};
    const Vec2 points[] = {{-1.7f, 0.8f}, {-1.7f, 1.9f}, {1.8f, 1.5f}, {0.0f, -4.6f}, {-1.45f, 2.3f}};
    std::vector<std::vector<int>> seen;
    for (HeadlessRenderer kind : {HeadlessRenderer::Software, HeadlessRenderer::SdlSoftware}) {
        HeadlessApp app;
        auto presentation = std::make_unique<HeadlessPresentation>(540, 960, kind);
        // Taken before the move below, which leaves `presentation` null.
        RenderBackend* renderer = presentation->renderer();
        ASSERT_TRUE(renderer);
        app.SetBackend(std::move(presentation));
        DiagnosticScene::BuildShowcase(palette);
        app.AdvanceFrames(2);
        Frame frame;
        frame.width = renderer->Width();
        ASSERT_TRUE(renderer->ReadPixels(frame.rgba));
        std::vector<int> channels;
        for (Vec2 p : points) {
            for (int c = 0; c < 3; ++c) channels.push_back(frame.At(p)[c]);
        }
        seen.push_back(channels);
        Screen::Reset();
    }
    ASSERT_EQ(seen.size(), 2u);
    // Five points of three channels give 15 values; index 7, for example, is the green of the
    // third point.
    for (std::size_t i = 0; i < seen[0].size(); ++i) EXPECT_NEAR(seen[0][i], seen[1][i], 8) << "channel " << i;
}
