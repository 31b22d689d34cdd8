// PNG and JPEG decoding and encoding of RGBA8 images in memory, independent of any renderer.
//
// Decoding accepts whatever the codec reads (PNG, JPEG, and the other formats stb_image knows:
// BMP, TGA, GIF's first frame, ...) and always yields four 8-bit channels, rows top first. Encoding
// writes PNG (lossless) or baseline JPEG (alpha dropped). Failures are reported, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

struct Image {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes: red, green, blue, alpha per pixel, rows top first.
    std::vector<std::uint8_t> rgba;

    bool Valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
};

// nullopt when the bytes are not an image the codec reads; the reason goes to *error when given.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Empty when the image is not Valid() or encoding failed.
std::vector<std::uint8_t> EncodePng(const Image& image);
// quality 1..100 (clamped); empty when the image is not Valid() or encoding failed.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);

}  // namespace Platform
