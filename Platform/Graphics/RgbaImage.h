// Pixels in memory, independent of any renderer: what the image codec decodes and encodes, what a
// renderer's frame is read back as, and the source of image sprites and textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes: red, green, blue, alpha per pixel, rows top first.
    std::vector<std::uint8_t> rgba;

    bool Valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
};

}  // namespace Platform
