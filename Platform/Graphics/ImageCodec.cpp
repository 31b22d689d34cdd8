/*
 * Wraps stb_image and stb_image_write, whose implementations are compiled into this file with
 * internal linkage and without file access. Decoding copies stb's buffer into an RgbaImage;
 * encoding collects stb's output through AppendBytes.
 */
#include "Platform/Graphics/ImageCodec.h"

#include <algorithm>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_STATIC
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace Platform {
namespace {

// stb may deliver one image in several chunks, so each call appends to the vector passed as
// `context`.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    // stb takes the length as an int, so larger input has to be refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = bytes.empty() ? "no image data" : "image data too large";
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 forces RGBA output; `channels` receives the source's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image";
        return std::nullopt;
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, too much for an int.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    stbi_image_free(pixels);
    return image;
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    if (!image.Valid()) return out;
    if (stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
        // Drops chunks written before the failure, so that empty reliably means failed.
        out.clear();
    }
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
    std::vector<std::uint8_t> out;
    if (!image.Valid()) return out;
    quality = std::clamp(quality, 1, 100);
    if (stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(), quality) == 0) {
        out.clear();
    }
    return out;
}

}  // namespace Platform
