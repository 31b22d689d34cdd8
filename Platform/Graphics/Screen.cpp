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

void Screen::Reset() {
    _width = 1080;
    _height = 1920;
    _dpi = 160.0f;
    _safeArea.reset();
}

}  // namespace Platform
