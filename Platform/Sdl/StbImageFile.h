// Image files through stb: PNG and JPEG decoding to RGBA, PNG writing. Used by textures and the
// screenshot command; stb is compiled privately into this one source (static linkage), so another
// user of stb elsewhere in the program cannot clash with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Platform {

struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top first
};

// Nullopt (and an error line) for data that is not a readable PNG or JPEG.
std::optional<RgbaPixels> DecodeImageBytes(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> EncodePngBytes(const RgbaPixels& pixels);
// Written atomically (temporary file, then rename); false and an error line on failure.
bool WritePngFile(const std::filesystem::path& path, const RgbaPixels& pixels);

}  // namespace Platform
