/*
 * Encodes a generated picture, decodes it again and compares: PNG must return every byte, while
 * JPEG may shift colours and loses alpha. Bad input is reported through empty results, with an
 * optional reason text when decoding.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/Graphics/ImageCodec.h"

using namespace Platform;

namespace {

// Both sides must be at least 2, since the ramps divide by width - 1 and height - 1. Alpha falls
// by one per column, so a codec that drops or alters it is noticed; widths above 256 would make it
// wrap.
RgbaImage Gradient(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            image.rgba.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            image.rgba.push_back(96);
            image.rgba.push_back(static_cast<std::uint8_t>(255 - x));
        }
    }
    return image;
}

}  // namespace

TEST(ImageCodec, PngRoundTripIsExact) {
    const RgbaImage image = Gradient(17, 9);
    const auto png = EncodePng(image);
    ASSERT_GE(png.size(), 8u);
    // A PNG signature starts with the byte 0x89 followed by "PNG".
    EXPECT_EQ(png[0], 0x89);
    EXPECT_EQ(png[1], 'P');
    const auto decoded = DecodeImage(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 17);
    EXPECT_EQ(decoded->height, 9);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(ImageCodec, JpegKeepsSizeAndApproximateColoursAndDropsAlpha) {
    const RgbaImage image = Gradient(32, 16);
    const auto jpeg = EncodeJpeg(image, 75);
    ASSERT_GE(jpeg.size(), 4u);
    // FF D8 is the start-of-image marker that opens a JPEG.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const auto decoded = DecodeImage(jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 32);
    ASSERT_EQ(decoded->height, 16);
    int worst = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // Only red, green and blue are compared; alpha has no place in a JPEG and must come back
        // opaque.
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(image.rgba[i + c] - decoded->rgba[i + c]));
        EXPECT_EQ(decoded->rgba[i + 3], 255);
    }
    EXPECT_LT(worst, 40);
}

TEST(ImageCodec, FailuresAreReportedNotThrown) {
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string reason;
    EXPECT_FALSE(DecodeImage(garbage, &reason));
    EXPECT_FALSE(reason.empty());
    // The reason pointer may be left out, and empty input is a failure like any other.
    EXPECT_FALSE(DecodeImage({}));
    RgbaImage wrongSize;
    wrongSize.width = 4;
    wrongSize.height = 4;
    // A 4x4 picture needs 4 * 4 * 4 = 64 bytes, so 10 contradict the stated size and both encoders
    // must refuse.
    wrongSize.rgba.resize(10);
    EXPECT_TRUE(EncodePng(wrongSize).empty());
    EXPECT_TRUE(EncodeJpeg(wrongSize, 75).empty());
    EXPECT_TRUE(EncodePng(RgbaImage{}).empty());
}
