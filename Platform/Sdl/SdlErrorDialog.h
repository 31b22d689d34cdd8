// The SDL backend's error dialog: SDL's simple message box (error icon, one OK button), shown
// above the game's window and blocking until dismissed. The window backend registers it while its
// window is open; SDL reports a failure to show it (no display), and ErrorDialog then keeps the
// message in the log only.
#pragma once

struct SDL_Window;

namespace Platform {

class SdlErrorDialog {
public:
    // Makes ErrorDialog show its messages over p_parent (null: a box of its own).
    static void Register(SDL_Window* p_parent);
    // Back to logging only; the window backend calls it before its window goes.
    static void Unregister();
};

}  // namespace Platform
