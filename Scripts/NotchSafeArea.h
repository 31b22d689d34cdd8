// Keeps the overlay's content inside the screen's safe area (away from notches and cut-outs).
//
// The container is placed by anchors, fractions of the parent canvas from (0, 0) at the bottom
// left to (1, 1) at the top right; screen rectangles are in pixels with the origin at the bottom
// left. On an iPhone the content reaches 20 pixels into the top band (room for the top menu);
// elsewhere it fills exactly the safe area. A screen with no unsafe band keeps its anchors.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/Component.h"

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class NotchSafeArea : public Platform::Component {
public:
    ScreenRect _lastSafeArea;
    Platform::Vec2 topMenuOffset{0, 0};
    // The container's anchors (applied to the container rectangle when it is set).
    Platform::Vec2 anchorMin{0, 0};
    Platform::Vec2 anchorMax{1, 1};

    float PixelsAtTop() const { return _pixelsAtTop; }
    float PixelsAtBottom() const { return _pixelsAtBottom; }

    // Applies the safe area when it differs from the one last applied.
    void CheckDeviceSafeArea(const ScreenRect& p_safeArea, Platform::Vec2 p_screenSize, Platform::RuntimePlatform p_platform);
    void ApplySafeArea(const ScreenRect& p_safeAreaRect, Platform::Vec2 p_screenSize, Platform::RuntimePlatform p_platform);

private:
    float _pixelsAtTop = 0;
    float _pixelsAtBottom = 0;
};
