/*
 * Maps a sound type to its clip and volume and plays it as a one-shot on the shared source.
 * PlaySFX looks the entry up through DataFor and stays silent when anything it needs is absent.
 * Clips must be assigned first, which UseSynthesizedClips does for the whole set. A new effect
 * needs its enum value, its field, and a line in EnumName, DataFor and UseSynthesizedClips.
 */
#include "Scripts/AudioManager.h"

#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Runtime/GameObject.h"

using namespace Platform;

// The switch has no default, so compilers that check enum switches can warn about a value left
// out. Values outside the enum fall through to "unknown".
std::string_view EnumName(E_SoundType p_type) {
    switch (p_type) {
        case E_SoundType::none: return "none";
        case E_SoundType::flaskSelected: return "flaskSelected";
        case E_SoundType::flaskDeselected: return "flaskDeselected";
        case E_SoundType::pouringWater: return "pouringWater";
        case E_SoundType::levelCompleted: return "levelCompleted";
        case E_SoundType::buttonClick: return "buttonClick";
        case E_SoundType::flaskCompleted: return "flaskCompleted";
        case E_SoundType::undo: return "undo";
        case E_SoundType::addNewFlask: return "addNewFlask";
        case E_SoundType::restartLevel: return "restartLevel";
        case E_SoundType::flasksIntro: return "flasksIntro";
        case E_SoundType::flasksOutro: return "flasksOutro";
        case E_SoundType::pourRefused: return "pourRefused";
    }
    return "unknown";
}

void AudioManager::Awake() { Instance = this; }

// Claims Instance again, so with several managers the one whose Awake or Start ran last holds it.
void AudioManager::Start() { Instance = this; }

void AudioManager::OnDestroy() {
    // Clears the reference only if it is still this manager, so destroying an old one does not
    // drop its successor.
    if (Instance == this) Instance = nullptr;
}

// The result points into this manager's own fields, so it must not be kept beyond the manager's
// life.
const AudioData* AudioManager::DataFor(E_SoundType p_soundType) const {
    switch (p_soundType) {
        case E_SoundType::flaskSelected: return &flaskSelected;
        case E_SoundType::flaskDeselected: return &flaskDeselected;
        case E_SoundType::levelCompleted: return &levelCompleted;
        case E_SoundType::buttonClick: return &buttonClick;
        case E_SoundType::flaskCompleted: return &flaskCompleted;
        case E_SoundType::undo: return &undoUsed;
        case E_SoundType::addNewFlask: return &addNewFlaskAdded;
        case E_SoundType::restartLevel: return &restartLevel;
        case E_SoundType::flasksIntro: return &flasksIntro;
        case E_SoundType::flasksOutro: return &flasksOutro;
        case E_SoundType::pourRefused: return &pourRefused;
        case E_SoundType::none:
        // Listed with none although it has a field, so asking for the pour sound here gives null
        // and PlaySFX plays nothing.
        case E_SoundType::pouringWater: return nullptr;
    }
    return nullptr;
}

void AudioManager::PlaySFX(E_SoundType p_soundType) {
    const AudioData* data = DataFor(p_soundType);
    AudioSource* source = sfxSource.get();
    // An unmapped type, an entry without a clip or a missing source is skipped silently, so
    // callers need no checks of their own.
    if (!data || !data->audioClip || !source) return;
    source->PlayOneShot(data->audioClip, data->volume);
}

void AudioManager::UseSynthesizedClips() {
    // Replaces the clip only; a volume changed beforehand stays as it was.
    const auto set = [](AudioData& data, SynthSound sound) { data.audioClip = SoundSynth::Get(sound); };
    set(flaskSelected, SynthSound::FlaskSelected);
    set(flaskDeselected, SynthSound::FlaskDeselected);
    set(pouringWater, SynthSound::PouringWater);
    set(levelCompleted, SynthSound::LevelCompleted);
    set(buttonClick, SynthSound::ButtonClick);
    set(flaskCompleted, SynthSound::FlaskCompleted);
    set(undoUsed, SynthSound::Undo);
    set(addNewFlaskAdded, SynthSound::AddNewFlask);
    set(restartLevel, SynthSound::RestartLevel);
    set(flasksIntro, SynthSound::FlasksIntro);
    set(flasksOutro, SynthSound::FlasksOutro);
    set(pourRefused, SynthSound::PourRefused);
}
