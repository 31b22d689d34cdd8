// Draws one frame of a headless game on the software renderer, for tests that look at pixels.
//
// The frames before and after cost nothing: the game runs on the null renderer and switches to
// the software one for exactly this frame. With DECANT_FRAMES_DIR set, the frame is also written
// there as "<name>-<width>x<height>.png", so a person can look at what the test checked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Math.h"
#include "Platform/Core/Text.h"
#include "Platform/Graphics/RenderBackend.h"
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

// The pixel of a frame read by DrawSoftwareFrame at a screen point (pixels, origin bottom left),
// clamped to the frame.
inline Platform::Rgba8 FramePixelAt(const std::vector<std::uint8_t>& p_pixels, int p_width, int p_height,
                                    Platform::Vec2 p_screen) {
    const int x = std::clamp(static_cast<int>(p_screen.x), 0, p_width - 1);
    const int y = std::clamp(p_height - 1 - static_cast<int>(p_screen.y), 0, p_height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p_width) + static_cast<std::size_t>(x)) * 4;
    if (i + 3 >= p_pixels.size()) return {};
    return {p_pixels[i], p_pixels[i + 1], p_pixels[i + 2], p_pixels[i + 3]};
}

// Sum of the channel differences of two pixels, 0 to 3.
inline float PixelDistance(Platform::Rgba8 p_a, Platform::Rgba8 p_b) {
    return static_cast<float>(std::abs(p_a.r - p_b.r) + std::abs(p_a.g - p_b.g) + std::abs(p_a.b - p_b.b)) / 255.0f;
}

// Degrees between the hues of two colours, 0 to 180: a check of "drawn in this colour" that
// holds under a dimming or a glow's falloff.
inline float HueDistance(Platform::Color p_a, Platform::Color p_b) {
    const auto hue = [](Platform::Color c) {
        return std::atan2(std::sqrt(3.0f) * (c.g - c.b), 2.0f * c.r - c.g - c.b) / Platform::kDegToRad;
    };
    const float d = std::abs(hue(p_a) - hue(p_b));
    return d > 180.0f ? 360.0f - d : d;
}
inline Platform::Color PixelColor(Platform::Rgba8 p_pixel) { return Platform::Color::FromBytes(p_pixel.r, p_pixel.g, p_pixel.b); }
