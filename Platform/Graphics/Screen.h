// The screen the game draws to: its size in pixels (the drawable, so high-DPI windows report
// their real pixel count), its density and its safe area (the part not covered by notches or
// rounded corners; on desktop the whole window). Screen coordinates have their origin at the
// bottom left, y up. The backend sets these values every frame; until one does, the screen is a
// 1080 x 1920 portrait phone.
#pragma once

#include <optional>

#include "Platform/Graphics/Rect.h"

namespace Platform {

class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    static float dpi() { return _dpi; }
    static Rect safeArea();

    // Backend side.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { _dpi = dpi; }
    // A device's safe area; nullopt means the whole screen.
    static void SetSafeArea(std::optional<Rect> area) { _safeArea = area; }
    static void Reset();

private:
    static inline int _width = 1080;
    static inline int _height = 1920;
    static inline float _dpi = 160.0f;
    static inline std::optional<Rect> _safeArea;
};

}  // namespace Platform
