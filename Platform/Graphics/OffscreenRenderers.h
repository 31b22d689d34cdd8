// The device backend's own renderer drawing onto an offscreen surface (for SDL: SDL's software
// renderer and SDL_RenderGeometry, the window's drawing path without a window). The backend
// registers its factory at set-up; this folder never names a backend.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Graphics/RenderBackend.h"

namespace Platform {

class OffscreenRenderers {
public:
    // Null when the surface cannot be made.
    using Factory = std::function<std::unique_ptr<RenderBackend>(int width, int height)>;

    // Replaces the registered factory (an empty one removes it); returns the previous one.
    static Factory SetFactory(Factory factory);
    // Null when no factory is registered or it made nothing.
    static std::unique_ptr<RenderBackend> Create(int width, int height);
};

}  // namespace Platform
