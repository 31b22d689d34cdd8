/*
 * Turns a source's settings into mixer voices and keeps their ids to adjust or stop them later.
 * The main clip has one id, 0 when there is none; overlapping one-shots sit in a list beside their
 * scales.
 */
#include "Platform/Audio/AudioSource.h"

#include <algorithm>

namespace Platform {

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    AudioMixer& mixer = Mixer();
    if (_voice) mixer.SetVolume(_voice, _volume);
    // Reapplies each one-shot's own scale: volume 0.5 with scale 0.4 gives 0.2.
    for (const auto& [voice, scale] : _oneShots) mixer.SetVolume(voice, _volume * scale);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = std::max(0.0f, pitch);
    AudioMixer& mixer = Mixer();
    if (_voice) mixer.SetPitch(_voice, _pitch);
    for (const auto& [voice, scale] : _oneShots) mixer.SetPitch(voice, _pitch);
}

void AudioSource::Play() {
    AudioMixer& mixer = Mixer();
    if (_voice) mixer.Stop(_voice);
    // The loop flag is read only here, so SetLoop takes effect at the next Play.
    _voice = mixer.Play(_clip, {_volume, _pitch, _loop});
}

void AudioSource::Stop() {
    AudioMixer& mixer = Mixer();
    if (_voice) mixer.Stop(_voice);
    _voice = 0;
    for (const auto& [voice, scale] : _oneShots) mixer.Stop(voice);
    _oneShots.clear();
}

bool AudioSource::isPlaying() const { return _voice != 0 && Mixer().IsPlaying(_voice); }

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    AudioMixer& mixer = Mixer();
    // Forgets finished one-shots first; otherwise the list would grow with every effect played.
    std::erase_if(_oneShots, [&](const auto& entry) { return !mixer.IsPlaying(entry.first); });
    const VoiceId voice = mixer.Play(std::move(clip), {_volume * volumeScale, _pitch, false});
    if (voice) _oneShots.emplace_back(voice, volumeScale);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace Platform
