/*
 * Keeps the screen's size and safe area in the current runtime context, and separates setting a
 * size from announcing it, so several changes between two notifications raise at most one event.
 */
#include "Platform/Graphics/Screen.h"

#include "Platform/Core/Assert.h"
#include "Platform/Runtime/RuntimeContext.h"

namespace Platform {

Screen::State& Screen::S() { return RuntimeContext::Current().Get<State>(); }

Rect Screen::safeArea() {
    if (S()._safeArea) return *S()._safeArea;
    return {0.0f, 0.0f, static_cast<float>(S()._width), static_cast<float>(S()._height)};
}

void Screen::SetSize(int width, int height) {
    DECANT_ASSERT(width > 0 && height > 0, "Screen::SetSize: the size must be positive");
    S()._width = width;
    S()._height = height;
}

void Screen::NotifySizeIfChanged() {
    if (S()._width == S()._notifiedWidth && S()._height == S()._notifiedHeight) return;
    const bool firstSeen = S()._notifiedWidth == 0;
    // Stored before raising, so a handler that calls this again finds no difference and the event
    // does not repeat.
    S()._notifiedWidth = S()._width;
    S()._notifiedHeight = S()._height;
    if (!firstSeen) OnSizeChanged.Raise();
}

}  // namespace Platform
