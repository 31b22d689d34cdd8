/*
 * Turns the safe area's pixels into anchor fractions for the container. Awake stores the built
 * anchors and applies the first area; while enabled, a size event restores those anchors and
 * applies the area again. Both paths pass through CheckDeviceSafeArea, which skips an area equal
 * to the last one applied.
 */
#include "Scripts/NotchSafeArea.h"

#include "Platform/Graphics/Screen.h"
#include "Platform/UI/RectTransform.h"

using namespace Platform;

void NotchSafeArea::Awake() {
    _safeAreaContainerRect = GetComponent<UI::RectTransform>();
    if (const UI::RectTransform* container = _safeAreaContainerRect.get()) {
        // Read before the first check, which may overwrite the anchors.
        _builtAnchorMin = container->anchorMin();
        _builtAnchorMax = container->anchorMax();
    }
    CheckDeviceSafeArea();
}

void NotchSafeArea::OnEnable() {
    _screenSizeChanged = Screen::OnSizeChanged.Add([this] {
        ScreenSizeChanged(GetDeviceSafeArea(), {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                          Application::Platform());
    });
}

void NotchSafeArea::OnDisable() { _screenSizeChanged.Reset(); }

void NotchSafeArea::ScreenSizeChanged(const ScreenRect& p_safeArea, Vec2 p_screenSize, RuntimePlatform p_platform) {
    if (UI::RectTransform* container = _safeAreaContainerRect.get()) container->SetAnchors(_builtAnchorMin, _builtAnchorMax);
    // Forgetting the last area makes an unchanged rectangle count as new, since the same pixels
    // give other fractions on another screen size.
    _lastSafeArea = {};
    CheckDeviceSafeArea(p_safeArea, p_screenSize, p_platform);
}

ScreenRect NotchSafeArea::GetDeviceSafeArea() {
    const Rect area = Screen::safeArea();
    return {area.x, area.y, area.width, area.height};
}

void NotchSafeArea::CheckDeviceSafeArea() {
    CheckDeviceSafeArea(GetDeviceSafeArea(), {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                        Application::Platform());
}

void NotchSafeArea::CheckDeviceSafeArea(const ScreenRect& p_safeArea, Vec2 p_screenSize, RuntimePlatform p_platform) {
    if (!(p_safeArea == _lastSafeArea)) ApplySafeArea(p_safeArea, p_screenSize, p_platform);
}

void NotchSafeArea::ApplySafeArea(const ScreenRect& r, Vec2 screen, RuntimePlatform platform) {
    _pixelsAtBottom = r.y;
    _pixelsAtTop = screen.y - (r.height + r.y);
    // The margins above are already updated here, but _lastSafeArea is not, so the next check
    // tries again.
    if (r.height >= screen.y || screen.x <= 0 || screen.y <= 0) return;
    if (platform == RuntimePlatform::IPhone) topMenuOffset = {0, 20};
    _lastSafeArea = r;
    if (UI::RectTransform* container = _safeAreaContainerRect.get()) {
        // On an iPhone screen 2000 high, an area with y 60 and height 1840 ends at (60 + 1840 +
        // 20) / 2000 = 0.96.
        container->SetAnchors({r.x / screen.x, r.y / screen.y},
                              {(r.x + r.width + topMenuOffset.x) / screen.x, (r.y + r.height + topMenuOffset.y) / screen.y});
    }
}
