// Plays the game's short sound effects on one shared effects channel: callers name the effect,
// each effect has its own clip and volume, and one-shots overlap freely (nothing already playing
// is stopped or replaced). The pour sound is not among them: each flask plays it on its own
// source with its own pitch.
//
// The clips are the presentation layer's synthesized effects, set by the scene builder.
#pragma once

#include <cstdint>
#include <string_view>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Runtime/Component.h"
#include "Platform/Runtime/ContextInstance.h"
#include "Platform/Runtime/Object.h"

namespace Platform {
class AudioSource;
}

enum class E_SoundType : std::int32_t {
    none = 0,
    flaskSelected = 1,
    flaskDeselected = 2,
    pouringWater = 3,
    levelCompleted = 4,
    buttonClick = 5,
    flaskCompleted = 6,
    undo = 7,
    addNewFlask = 8,
    restartLevel = 9,
    flasksIntro = 10,
    flasksOutro = 11,
    // A pour the rule refused (a full receiver, or another colour on top).
    pourRefused = 12,
};
std::string_view EnumName(E_SoundType p_type);

struct AudioData {
    float volume = 0.8f;
    Platform::AudioClipPtr audioClip;
};

class AudioManager : public Platform::Component {
public:
    static inline Platform::ContextInstance<AudioManager> Instance;

    // Scene data.
    Platform::Handle<Platform::AudioSource> sfxSource;
    AudioData flaskSelected;
    AudioData flaskDeselected;
    // Kept with the other effects, but never played here: pours play on the flasks' sources.
    AudioData pouringWater;
    AudioData levelCompleted;
    AudioData buttonClick;
    AudioData flaskCompleted;
    AudioData undoUsed;
    AudioData addNewFlaskAdded;
    AudioData restartLevel;
    AudioData flasksIntro;
    AudioData flasksOutro;
    AudioData pourRefused;

    // Plays the effect once on the shared channel at its volume; none, pouringWater and values
    // outside the table play nothing.
    void PlaySFX(E_SoundType p_soundType);
    // The effect a sound type plays, null when it plays none.
    const AudioData* DataFor(E_SoundType p_soundType) const;

    // Every effect's clip from the synthesized set, at the default volume.
    void UseSynthesizedClips();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
