// A sound emitter on a game object: plays its clip at its volume and pitch (Play/Stop; the pitch
// and volume follow changes while it plays), and plays any number of one-shots that overlap
// freely (PlayOneShot), as the shared effects channel does. Disabling or destroying the source
// stops what it plays, with a short fade so nothing clicks.
#pragma once

#include <vector>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Runtime/Component.h"

namespace Platform {

class AudioSource final : public Component {
public:
    const AudioClipPtr& clip() const { return _clip; }
    void SetClip(AudioClipPtr clip) { _clip = std::move(clip); }
    float volume() const { return _volume; }
    void SetVolume(float volume);
    float pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    // The mixer to play on (tests give their own); the shared one by default.
    void SetMixer(AudioMixer* mixer) { _mixer = mixer; }

    // Starts the clip from the beginning, stopping a previous play of it.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Plays a clip once at volume x volumeScale, on top of whatever plays.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioMixer& Mixer() const { return _mixer ? *_mixer : AudioMixer::Shared(); }

    AudioClipPtr _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    AudioMixer* _mixer = nullptr;
    VoiceId _voice = 0;
    std::vector<std::pair<VoiceId, float>> _oneShots;  // voice and its volume scale
};

}  // namespace Platform
