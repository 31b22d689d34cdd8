// The game screen's keys, for players at a keyboard. Each key does what a tap could do, through
// the same path as that tap:
//
//   Escape              closes the settings panel when it is open, else puts a lifted flask down
//   Ctrl+Z, Backspace   presses the undo button (with its wait for an ad, its stock and its ad)
//   Enter               presses the result screen's next-level button
//   1-9, 0              pick flasks 1-10 in reading order, as taps on them
//
// A key whose button is not on screen or does not take taps does nothing, as a tap there would.
// One instance, on the game screen's overlay; it reads the frame's key presses from Input.
#pragma once

#include "Platform/Runtime/Component.h"

namespace Platform {
struct KeyPress;
namespace UI {
class Button;
}
}  // namespace Platform

class KeyboardShortcuts : public Platform::Component {
public:
    // What one key press did; exposed for the log line and for tests.
    enum class Outcome { Nothing, ClosedSettings, PutDown, Undo, NextLevel, PickedFlask };

    Outcome HandleKey(const Platform::KeyPress& p_press);

    // Delivers a whole tap (down, up, click) to a button's object, as the event system would: its
    // press effect, its click sound and its click. False when the button is not on screen or does
    // not take taps.
    static bool TapButton(Platform::UI::Button& p_button);

protected:
    void Update() override;
};
