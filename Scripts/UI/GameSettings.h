// The player's settings: sound on or off and colour marks on or off, kept in the key-value
// preferences ("soundOn", "colourMarksOn", 1 or 0; both on when never set) and applied the moment
// they change: sound through the mixer's master volume, colour marks read by every flask's marks
// each frame. Apply() puts the stored sound setting into effect at start-up.
#pragma once

#include "Platform/Core/Event.h"

class GameSettings {
public:
    static constexpr const char* kSoundOnKey = "soundOn";
    static constexpr const char* kColourMarksOnKey = "colourMarksOn";

    static bool SoundOn();
    static void SetSoundOn(bool p_on);
    static bool ColourMarksOn();
    static void SetColourMarksOn(bool p_on);

    // Applies the stored sound setting (start-up, a new data directory).
    static void Apply();

    // Raised after either setting has changed.
    static Platform::Event<>& OnChanged();
};
