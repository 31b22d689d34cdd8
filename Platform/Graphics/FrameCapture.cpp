/*
 * Copies the renderer's pixels into an image, encodes it as PNG in memory and only then touches
 * the disk, so a failed read or encode leaves the target path alone. Each failing step logs its
 * own reason.
 */
#include "Platform/Graphics/FrameCapture.h"

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Log.h"
#include "Platform/Graphics/ImageCodec.h"
#include "Platform/Graphics/RenderBackend.h"
#include "Platform/Runtime/AtomicFile.h"

namespace Platform {

bool SaveFramePng(RenderBackend& renderer, const std::filesystem::path& path) {
    RgbaImage image;
    image.width = renderer.Width();
    image.height = renderer.Height();
    if (!renderer.ReadPixels(image.rgba)) {
        Log::Error("[Screenshot] The " + std::string(renderer.Name()) + " renderer keeps no pixels");
        return false;
    }
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        Log::Error("[Screenshot] PNG encoding failed for " + path.string());
        return false;
    }
    std::string error;
    // The explicit size matters: PNG data contains zero bytes, which would cut short a C string.
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
        Log::Error("[Screenshot] Cannot write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace Platform
