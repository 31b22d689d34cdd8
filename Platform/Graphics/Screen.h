// The screen the game draws to: its size in pixels (the drawable, so high-DPI windows report
// their real pixel count), its density and its safe area (the part not covered by notches or
// rounded corners; on desktop the whole window). Screen coordinates have their origin at the
// bottom left, y up. The backend sets these values every frame; until one does, the screen is a
// 1080 x 1920 portrait phone.
#pragma once

#include <optional>

#include "Platform/Core/Event.h"
#include "Platform/Graphics/Rect.h"

namespace Platform {

class Screen {
public:
    static int width() { return S()._width; }
    static int height() { return S()._height; }
    static float dpi() { return S()._dpi; }
    static Rect safeArea();

    // Raised when the screen's size has changed (a window resized, a device rotated): at the
    // start of the first frame that sees the new size, before that frame's touches and updates,
    // so whatever fits itself to the screen can do so before the frame is drawn. Not raised for
    // the first size a run sees.
    static inline Event<> OnSizeChanged;

    // Backend side.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { S()._dpi = dpi; }
    // A device's safe area; nullopt means the whole screen.
    static void SetSafeArea(std::optional<Rect> area) { S()._safeArea = area; }
    // The frame's host calls this once per frame, after the device's events: raises
    // OnSizeChanged when the size differs from the one it last saw.
    static void NotifySizeIfChanged();

private:
    struct State {
        int _width = 1080;
        int _height = 1920;
        float _dpi = 160.0f;
        std::optional<Rect> _safeArea{};
        // The size NotifySizeIfChanged last saw; 0 before it first ran.
        int _notifiedWidth = 0;
        int _notifiedHeight = 0;
    };
    static State& S();
};

}  // namespace Platform
