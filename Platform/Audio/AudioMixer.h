// The software mixer behind every sound the game plays.
//
// Any number of voices, each a clip played at its own volume and pitch (linear resampling, so a
// pitch of 2 plays twice as fast and an octave up), optionally looping. Voices are summed and the
// sum is clamped to [-1, 1]; mono voices reach every output channel alike. Volume changes ramp
// over one mixed block and a stop fades out over a few milliseconds, so neither clicks.
//
// Thread model: Play/Stop/Set* come from the main thread, Mix from the audio device's thread; a
// mutex guards the voice list and is held only for the length of one block. Without an audio
// device, Advance() moves time on so that voices still end (the window backend and the headless
// presentation do this every frame); at most kMaxVoices play at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioClip.h"

namespace Platform {

using VoiceId = std::uint64_t;

struct VoiceSettings {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioMixer {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr float kStopFadeSeconds = 0.006f;
    // More voices than this at once: the oldest one-shot gives way to the newest.
    static constexpr int kMaxVoices = 64;

    explicit AudioMixer(int sampleRate = kDefaultSampleRate);

    // The mixer every audio source uses.
    static AudioMixer& Shared();

    // Starts a voice; returns 0 (and plays nothing) for a missing or empty clip.
    VoiceId Play(AudioClipPtr clip, VoiceSettings settings = {});
    // Fades the voice out and forgets it. Unknown or finished ids are ignored.
    void Stop(VoiceId id, float fadeSeconds = kStopFadeSeconds);
    void StopAll();
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    bool IsPlaying(VoiceId id) const;
    int VoiceCount() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const;

    // The output rate, changed by the device when it opens at another one.
    void SetSampleRate(int sampleRate);
    int SampleRate() const;

    // Mixes `frames` frames of `channels` interleaved samples into `out` (overwriting it).
    void Mix(float* out, int frames, int channels);
    // Moves every voice on by this much time without output (no device open).
    void Advance(double seconds);

private:
    struct Voice {
        VoiceId id = 0;
        AudioClipPtr clip;
        double position = 0.0;  // in clip samples
        float volume = 1.0f;
        float currentVolume = 1.0f;  // what the last block ended at, for ramping
        float pitch = 1.0f;
        bool loop = false;
        bool stopping = false;
        float fadeGain = 1.0f;
        float fadeStep = 0.0f;  // per output frame while stopping
    };

    // Adds one voice into the mono scratch buffer; returns false once the voice is done.
    bool MixVoice(Voice& voice, float* mono, int frames);

    mutable std::mutex _mutex;
    std::vector<Voice> _voices;
    std::vector<float> _scratch;
    VoiceId _nextId = 1;
    int _sampleRate;
    float _masterVolume = 1.0f;
};

}  // namespace Platform
