/*
 * Converts images between encoded bytes and RGBA pixels with four bytes each. Decoding copies
 * stb's result into a vector, while WritePngFile encodes in memory first and touches the disk only
 * once that has worked. The macros must stand before the stb includes, because they make those
 * headers emit their function bodies here.
 */
#include "Platform/Sdl/StbImageFile.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

#include "Platform/Core/Log.h"
#include "Platform/Runtime/AtomicFile.h"

namespace Platform {

std::optional<RgbaPixels> DecodeImageBytes(const std::vector<std::uint8_t>& bytes) {
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb expand any image to RGBA, so channels only reports what the file held
    // and is not used for sizes.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!data) {
        Log::Error(std::string("[Image] Cannot decode image: ") + stbi_failure_reason());
        return std::nullopt;
    }
    RgbaPixels pixels;
    pixels.width = width;
    pixels.height = height;
    // Copied so that stb's own buffer can be released at once; a 2 x 3 image takes 24 bytes.
    pixels.rgba.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return pixels;
}

std::vector<std::uint8_t> EncodePngBytes(const RgbaPixels& pixels) {
    std::vector<std::uint8_t> out;
    // The callback appends, so the output is right however stb splits it. The pixel vector must
    // hold width * height * 4 bytes. The result code is not returned; an empty vector is the sign
    // of failure that WritePngFile checks.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* target = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            target->insert(target->end(), bytes, bytes + size);
        },
        &out, pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4);
    return out;
}

bool WritePngFile(const std::filesystem::path& path, const RgbaPixels& pixels) {
    const std::vector<std::uint8_t> png = EncodePngBytes(pixels);
    if (png.empty()) {
        Log::Error("[Image] PNG encoding failed for " + path.string());
        return false;
    }
    std::string bytes(png.size(), '\0');
    std::memcpy(bytes.data(), png.data(), png.size());
    std::string error;
    if (!WriteFileAtomically(path, bytes, &error)) {
        Log::Error("[Image] Cannot write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace Platform
