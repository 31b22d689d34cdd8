#include "Scripts/NotchSafeArea.h"

void NotchSafeArea::CheckDeviceSafeArea(const ScreenRect& p_safeArea, Platform::Vec2 p_screenSize,
                                        Platform::RuntimePlatform p_platform) {
    if (!(p_safeArea == _lastSafeArea)) ApplySafeArea(p_safeArea, p_screenSize, p_platform);
}

void NotchSafeArea::ApplySafeArea(const ScreenRect& r, Platform::Vec2 screen, Platform::RuntimePlatform platform) {
    _pixelsAtBottom = r.y;
    _pixelsAtTop = screen.y - (r.height + r.y);
    if (r.height >= screen.y || screen.x <= 0 || screen.y <= 0) return;
    if (platform == Platform::RuntimePlatform::IPhone) topMenuOffset = {0, 20};
    _lastSafeArea = r;
    anchorMin = {r.x / screen.x, r.y / screen.y};
    anchorMax = {(r.x + r.width + topMenuOffset.x) / screen.x, (r.y + r.height + topMenuOffset.y) / screen.y};
}
