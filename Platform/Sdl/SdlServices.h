// The SDL backend's services for the folders below it, registered through their set-up hooks:
// font files opened with SDL_ttf (Fonts::SetFaceOpener) and SDL's software renderer onto an
// offscreen surface (OffscreenRenderers::SetFactory). The window backend installs them when it
// opens; a program that draws without a window (headless runs, tests, benchmarks) installs them
// once at start-up. Installing again changes nothing.
#pragma once

namespace Platform {

class SdlServices {
public:
    static void Install();
};

}  // namespace Platform
