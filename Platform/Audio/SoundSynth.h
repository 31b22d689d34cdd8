// Procedural synthesis of the game's sound effects: glassy tinks, chimes, soft pops, whooshes and
// a bubbling pour and a muted refusal. All thirteen take about a tenth of a second of CPU, so they
// are made off the start's path: Prepare() hands them to a background worker at start-up, and a clip
// asked for before the worker has made it is made on the spot (or, while the worker is on it, waited
// for). Either way a clip's samples are the same to the bit: rendering is a pure function of the sound.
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
    // The effect at the mixer's rate, made once and kept for the run (thread-safe).
    static AudioClipPtr Get(SynthSound sound);
    // Starts a worker that makes every effect not made yet, and returns at once; a second call
    // does nothing. The worker stops between clips when the process exits.
    static void Prepare();
    // How many effects are made so far (the worker's progress; for tests and benchmarks).
    static int PreparedCount();
};

}  // namespace Platform
