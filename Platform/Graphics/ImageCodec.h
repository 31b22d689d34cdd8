// PNG and JPEG decoding and encoding of RGBA8 images in memory, independent of any renderer.
//
// Decoding accepts whatever the codec reads (PNG, JPEG, and the other formats stb_image knows:
// BMP, TGA, GIF's first frame, ...) and always yields four 8-bit channels, rows top first. Encoding
// writes PNG (lossless) or baseline JPEG (alpha dropped). Failures are reported, never thrown.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Graphics/RgbaImage.h"

namespace Platform {

// nullopt when the bytes are not an image the codec reads; the reason goes to *error when given.
std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Empty when the image is not Valid() or encoding failed.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
// quality 1..100 (clamped); empty when the image is not Valid() or encoding failed.
std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

}  // namespace Platform
