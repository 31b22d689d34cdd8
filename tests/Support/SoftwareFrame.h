// Draws one frame of a headless game on the software renderer, for tests that look at pixels.
//
// The frames before and after cost nothing: the game runs on the null renderer and switches to
// the software one for exactly this frame. With DECANT_FRAMES_DIR set, the frame is also written
// there as "<name>-<width>x<height>.png", so a person can look at what the test checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Text.h"
#include "Platform/Host/HeadlessPresentation.h"
#include "Platform/Runtime/HeadlessApp.h"

// Advances p_app by one frame drawn at p_width x p_height; its pixels (RGBA rows from the top) go
// to p_pixels when given. Failures are test failures where they happen.
inline void DrawSoftwareFrame(Platform::HeadlessApp& p_app, int p_width, int p_height, const std::string& p_name,
                              std::vector<std::uint8_t>* p_pixels = nullptr) {
    using Platform::HeadlessPresentation;
    auto backend = std::make_unique<HeadlessPresentation>(p_width, p_height);
    HeadlessPresentation* screen = backend.get();
    p_app.SetBackend(std::move(backend));
    p_app.AdvanceFrames(1);
    if (p_pixels) {
        EXPECT_TRUE(screen->renderer()->ReadPixels(*p_pixels)) << p_name;
    }
    if (const char* out = std::getenv("DECANT_FRAMES_DIR")) {
        std::filesystem::create_directories(out);
        EXPECT_TRUE(screen->SavePng(std::filesystem::path(out) / Platform::Format("{0}-{1}x{2}.png", p_name, p_width, p_height)))
            << p_name;
    }
    p_app.SetBackend(std::make_unique<HeadlessPresentation>(p_width, p_height, Platform::HeadlessRenderer::Null));
}
