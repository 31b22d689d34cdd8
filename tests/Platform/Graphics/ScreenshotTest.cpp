#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Diagnostics/DiagnosticScene.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Graphics/PresentationBackend.h"
#include "Platform/Graphics/Screen.h"
#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Platform/Runtime/SceneManager.h"

using namespace Platform;

namespace {

const Color kPink = Color::FromBytes(255, 95, 130);

struct Pixel {
    int r, g, b;
};

Pixel At(const Image& image, Vec2 world, int dx = 0) {
    const Vec2 p = Camera::main()->View().WorldToPixel(world);
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(static_cast<int>(p.x) + dx)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// The brightest pixel within a few pixels across (a thin line lands between pixel centres).
Pixel Brightest(const Image& image, Vec2 world) {
    Pixel best{0, 0, 0};
    for (int dx = -3; dx <= 3; ++dx) {
        const Pixel p = At(image, world, dx);
        if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
    }
    return best;
}

}  // namespace

TEST(Screenshot, AHeadlessFrameWritesAPngWithLiquidAndGlassWhereTheyBelong) {
    HeadlessApp app;
    auto presentation = std::make_unique<HeadlessPresentation>(540, 960);
    HeadlessPresentation* view = presentation.get();
    app.SetBackend(std::move(presentation));
    DiagnosticPalette palette;
    palette.liquids = {kPink, Color::FromBytes(32, 161, 242), Color::FromBytes(255, 240, 0)};
    DiagnosticScene::BuildShowcase(palette);
    app.AdvanceFrames(3);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "decant-screenshot-test.png";
    ASSERT_TRUE(view->SavePng(file));
    const auto bytes = ReadWholeFile(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(bytes);
    const auto image = DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);

    // The first flask of the top row (mouth at (-1.8, 2.55), scale 2) holds pink at the bottom.
    const Pixel liquid = At(*image, {-1.8f + 0.1f, 2.55f - 1.75f});
    EXPECT_NEAR(liquid.r, 255, 12);
    EXPECT_NEAR(liquid.g, 95, 12);
    EXPECT_NEAR(liquid.b, 130, 12);
    // The empty flask at the end of the row: its right wall is light glass, much brighter than
    // the sky just outside it, and its inside shows the dark body, not liquid.
    const Vec2 wall{1.8f + 2.0f * 0.141f, 2.55f - 1.0f};
    const Pixel glass = Brightest(*image, wall);
    const Pixel sky = At(*image, wall, 10);
    EXPECT_GT(glass.r, 110);
    EXPECT_GT(glass.b, 150);
    EXPECT_GT(glass.r + glass.g + glass.b, sky.r + sky.g + sky.b + 200);
    const Pixel empty = At(*image, {1.8f, 2.55f - 1.0f});
    EXPECT_LT(empty.r + empty.g + empty.b, 120);
    Screen::Reset();
}
