// The diagnostic showcase drawn headless: the game's flasks hold their liquid inside the glass, a
// frame goes to a PNG, and SDL's software renderer (the window's drawing path) shows the same
// frame as this layer's own rasteriser.
#include <gtest/gtest.h>

#include <filesystem>

#include "App/Demo.h"
#include "App/DiagnosticScene.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/Art/FlaskGeometry.h"
#include "Scripts/Data/LocalDatabase.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using Demo::DiagnosticScene;

namespace {

struct Pixel {
    int r, g, b;
};

Pixel At(const RgbaImage& image, Vec2 world, int dx = 0) {
    const Vec2 p = Camera::main()->View().WorldToPixel(world);
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(static_cast<int>(p.x) + dx)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// The brightest pixel within a few pixels across (a thin line lands between pixel centres).
Pixel Brightest(const RgbaImage& image, Vec2 world) {
    Pixel best{0, 0, 0};
    for (int dx = -3; dx <= 3; ++dx) {
        const Pixel p = At(image, world, dx);
        if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
    }
    return best;
}

// World point at (x, y) in a row-one flask's own units (origin at its mouth).
Vec2 InFlask(float flaskX, float x, float y) {
    return {flaskX + x * DiagnosticScene::kFlaskScale, DiagnosticScene::kRowOneY + y * DiagnosticScene::kFlaskScale};
}

}  // namespace

TEST(DiagnosticScene, AHeadlessFrameWritesAPngWithLiquidAndGlassWhereTheyBelong) {
    HeadlessApp app;
    auto presentation = std::make_unique<HeadlessPresentation>(540, 960);
    HeadlessPresentation* view = presentation.get();
    app.SetBackend(std::move(presentation));
    DiagnosticScene::BuildShowcase();
    app.AdvanceFrames(3);

    const TestSupport::ScopedDataDirectory scratch;
    const std::filesystem::path file = scratch.Path() / "screenshot.png";
    ASSERT_TRUE(view->SavePng(file));
    const auto bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    const auto image = DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);

    // The first flask of the top row holds pink at the bottom, in the colour table's value.
    const Color pink = LocalDatabase::GetFillColorValue(E_FillColor::pink);
    const Pixel liquid = At(*image, InFlask(DiagnosticScene::kFirstFlaskX, 0.05f, -0.85f));
    EXPECT_NEAR(liquid.r, pink.r * 255, 12);
    EXPECT_NEAR(liquid.g, pink.g * 255, 12);
    EXPECT_NEAR(liquid.b, pink.b * 255, 12);
    // Just outside its glass lies the sky, not liquid.
    const Pixel outside = At(*image, InFlask(DiagnosticScene::kFirstFlaskX, FlaskGeometry::kOuterHalfWidth + 0.03f, -0.85f));
    EXPECT_LT(outside.r, 120);
    // The empty flask at the end of the row: its right wall is light glass, much brighter than
    // the sky just outside it, and its inside shows the dark body, not liquid.
    const Vec2 wall = InFlask(DiagnosticScene::kEmptyFlaskX, FlaskGeometry::kInnerHalfWidth + 0.011f, -0.5f);
    const Pixel glass = Brightest(*image, wall);
    const Pixel sky = At(*image, wall, 10);
    EXPECT_GT(glass.r, 110);
    EXPECT_GT(glass.b, 150);
    EXPECT_GT(glass.r + glass.g + glass.b, sky.r + sky.g + sky.b + 200);
    const Pixel empty = At(*image, InFlask(DiagnosticScene::kEmptyFlaskX, 0, -0.5f));
    EXPECT_LT(empty.r + empty.g + empty.b, 120);
}

// The window draws through SDL's renderer; its software form shows the same frame without a
// display. Liquid, glass body and sky must agree with this layer's own rasteriser.
TEST(DiagnosticScene, SdlSoftwareRendererDrawsTheSameFrameAsTheSoftwareRasteriser) {
    const Vec2 points[] = {InFlask(DiagnosticScene::kFirstFlaskX, 0, -0.85f), InFlask(DiagnosticScene::kFirstFlaskX, 0, -0.3f),
                           InFlask(DiagnosticScene::kEmptyFlaskX, 0, -0.5f), {0.0f, -4.6f}, {-1.45f, 2.3f}};
    std::vector<std::vector<int>> seen;
    for (HeadlessRenderer kind : {HeadlessRenderer::Software, HeadlessRenderer::Device}) {
        HeadlessApp app;
        auto presentation = std::make_unique<HeadlessPresentation>(540, 960, kind);
        RenderBackend* renderer = presentation->renderer();
        ASSERT_TRUE(renderer);
        app.SetBackend(std::move(presentation));
        DiagnosticScene::BuildShowcase();
        app.AdvanceFrames(2);
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(renderer->ReadPixels(rgba));
        const RgbaImage frame{renderer->Width(), renderer->Height(), std::move(rgba)};
        std::vector<int> channels;
        for (Vec2 p : points) {
            const Pixel pixel = At(frame, p);
            channels.insert(channels.end(), {pixel.r, pixel.g, pixel.b});
        }
        seen.push_back(channels);
    }
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < seen[0].size(); ++i) EXPECT_NEAR(seen[0][i], seen[1][i], 8) << "channel " << i;
}

// `decant --demo --screenshot`: the scene asked for is drawn, not an empty frame.
TEST(DiagnosticScene, TheDemoScreenshotDrawsTheSceneAskedFor) {
    const TestSupport::ScopedDataDirectory scratch;
    for (const int grid : {0, 18}) {
        DemoOptions options;
        options.screenshot = (scratch.Path() / ("demo-" + std::to_string(grid) + ".png")).string();
        options.frames = 3;
        options.width = 270;
        options.height = 480;
        options.grid = grid;
        ASSERT_EQ(Demo::Run(options), 0) << "grid " << grid;
        const auto bytes = ReadWholeFile(options.screenshot);
        ASSERT_TRUE(bytes) << "grid " << grid;
        const auto image = DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        ASSERT_TRUE(image) << "grid " << grid;
        // The sky alone lights every pixel; glass and liquid add brighter ones.
        int lit = 0;
        for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
            if (image->rgba[i] + image->rgba[i + 1] + image->rgba[i + 2] > 24) ++lit;
        }
        EXPECT_GT(lit, image->width * image->height / 2) << "grid " << grid;
    }
}
