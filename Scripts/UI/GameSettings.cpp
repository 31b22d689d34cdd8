/*
 * Each getter reads the preferences afresh and nothing is cached here, so a setter's write shows
 * in the next read. Setters store the value first and raise the change event last, so a listener
 * that reads the setting back gets the new one.
 */
#include "Scripts/UI/GameSettings.h"

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Runtime/Preferences.h"
#include "Platform/Runtime/RuntimeContext.h"

using Platform::Preferences;

bool GameSettings::SoundOn() { return Preferences::GetInt(kSoundOnKey, 1) != 0; }

void GameSettings::SetSoundOn(bool p_on) {
    Preferences::SetInt(kSoundOnKey, p_on ? 1 : 0);
    Platform::AudioMixer::Shared().SetMasterVolume(p_on ? 1.0f : 0.0f);
    OnChanged().Raise();
}

bool GameSettings::ColourMarksOn() { return Preferences::GetInt(kColourMarksOnKey, 1) != 0; }

void GameSettings::SetColourMarksOn(bool p_on) {
    Preferences::SetInt(kColourMarksOnKey, p_on ? 1 : 0);
    OnChanged().Raise();
}

void GameSettings::Apply() {
    Platform::AudioMixer::Shared().SetMasterVolume(SoundOn() ? 1.0f : 0.0f);
}

Platform::Event<>& GameSettings::OnChanged() {
    return Platform::ContextValue<struct GameSettingsChanged, Platform::Event<>>();
}
