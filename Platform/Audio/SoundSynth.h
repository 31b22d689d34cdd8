// Procedural synthesis of the game's sound effects: glassy tinks, chimes, soft pops, whooshes and
// a bubbling pour, a muted refusal, rendered into clips at start-up (all thirteen take a few milliseconds).
//
// Every clip starts and ends at silence (short attack and release ramps), is peak-normalised so
// that effects sit at a like loudness, and is deterministic: the noise comes from a private
// generator, never from the game's shared one. The pour clip is long enough for the longest pour
// and fades in and out; its source stops it when the pour ends.
#pragma once

#include <array>
#include <string_view>

#include "Platform/Audio/AudioClip.h"

namespace Platform {

enum class SynthSound {
    FlaskSelected,
    FlaskDeselected,
    PouringWater,
    LevelCompleted,
    ButtonClick,
    FlaskCompleted,
    Undo,
    AddNewFlask,
    RestartLevel,
    FlasksIntro,
    FlasksOutro,
    Pour,
    PourRefused,
};

inline constexpr std::array kAllSynthSounds = {
    SynthSound::FlaskSelected, SynthSound::FlaskDeselected, SynthSound::PouringWater,
    SynthSound::LevelCompleted, SynthSound::ButtonClick, SynthSound::FlaskCompleted,
    SynthSound::Undo, SynthSound::AddNewFlask, SynthSound::RestartLevel,
    SynthSound::FlasksIntro, SynthSound::FlasksOutro, SynthSound::Pour,
    SynthSound::PourRefused,
};

std::string_view EnumName(SynthSound sound);

class SoundSynth {
public:
    // Renders one effect now.
    static AudioClipPtr Render(SynthSound sound, int sampleRate = 48000);
    // The effect, rendered on first request and kept for the run.
    static AudioClipPtr Get(SynthSound sound);
    // Renders every effect ahead of time, so that the first play never waits.
    static void Prepare();
};

}  // namespace Platform
