#include "Platform/Graphics/Screen.h"

#include "Platform/Core/Assert.h"

namespace Platform {

Rect Screen::safeArea() {
    if (_safeArea) return *_safeArea;
    return {0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height)};
}

void Screen::SetSize(int width, int height) {
    DECANT_ASSERT(width > 0 && height > 0, "Screen::SetSize: the size must be positive");
    _width = width;
    _height = height;
}

void Screen::NotifySizeIfChanged() {
    if (_width == _notifiedWidth && _height == _notifiedHeight) return;
    const bool firstSeen = _notifiedWidth == 0;
    _notifiedWidth = _width;
    _notifiedHeight = _height;
    if (!firstSeen) OnSizeChanged.Raise();
}

void Screen::Reset() {
    _notifiedWidth = 0;
    _notifiedHeight = 0;
    _width = 1080;
    _height = 1920;
    _dpi = 160.0f;
    _safeArea.reset();
}

}  // namespace Platform
