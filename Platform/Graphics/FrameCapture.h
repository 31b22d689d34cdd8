// A renderer's last frame as a PNG file, for screenshots of headless runs and of the window.
#pragma once

#include <filesystem>

namespace Platform {

class RenderBackend;

// Writes the renderer's last frame as a PNG (atomically); false and an error line when the
// renderer keeps no pixels, encoding fails or the file cannot be written.
bool SaveFramePng(RenderBackend& renderer, const std::filesystem::path& path);

}  // namespace Platform
