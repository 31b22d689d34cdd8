// Keeps the overlay's content inside the screen's safe area (away from notches and cut-outs).
//
// The container is the component's own rectangle, placed by anchors: fractions of the parent
// canvas from (0, 0) at the bottom left to (1, 1) at the top right; screen rectangles are in
// pixels with the origin at the bottom left. On an iPhone the content reaches 20 pixels into the
// top band (room for the top menu); elsewhere it fills exactly the safe area. A screen with no
// unsafe band keeps its anchors. The safe area is measured when the component is created and
// again whenever the screen's size changes: the container then starts again from the anchors it
// was built with, so a band that is gone (a window no longer on a notched screen) leaves none
// behind.
#pragma once

#include "Platform/Core/Event.h"
#include "Platform/Core/Math.h"
#include "Platform/Runtime/Application.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/Object.h"

namespace Platform::UI {
class RectTransform;
}

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class NotchSafeArea : public Platform::Component {
public:
    Platform::Handle<Platform::UI::RectTransform> _safeAreaContainerRect;
    ScreenRect _lastSafeArea;
    Platform::Vec2 topMenuOffset{0, 0};

    float PixelsAtTop() const { return _pixelsAtTop; }
    float PixelsAtBottom() const { return _pixelsAtBottom; }

    // The platform's current safe area.
    static ScreenRect GetDeviceSafeArea();
    // Applies the device's safe area on this screen and platform when it differs from the one
    // last applied.
    void CheckDeviceSafeArea();
    void CheckDeviceSafeArea(const ScreenRect& p_safeArea, Platform::Vec2 p_screenSize, Platform::RuntimePlatform p_platform);
    void ApplySafeArea(const ScreenRect& p_safeAreaRect, Platform::Vec2 p_screenSize, Platform::RuntimePlatform p_platform);
    // The screen has a new size: back to the container's first anchors, then the safe area of
    // this screen.
    void ScreenSizeChanged(const ScreenRect& p_safeArea, Platform::Vec2 p_screenSize, Platform::RuntimePlatform p_platform);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::EventSubscription _screenSizeChanged;
    Platform::Vec2 _builtAnchorMin{0, 0};
    Platform::Vec2 _builtAnchorMax{1, 1};
    float _pixelsAtTop = 0;
    float _pixelsAtBottom = 0;
};
