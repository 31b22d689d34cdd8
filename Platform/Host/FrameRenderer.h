// One frame's drawing: clear with the main camera's background, the world through that camera,
// then every canvas in screen space over it, then what the ad network shows over the game
// (AdOverlay.h), then present. The same pass serves the window, the
// headless software surface and the null backend of tests.
#pragma once

namespace Platform {

class RenderBackend;

class FrameRenderer {
public:
    static void DrawFrame(RenderBackend& backend);
};

}  // namespace Platform
