/*
 * Keeps a list of playing voices and sums them into output blocks. Play appends a voice and
 * returns its id, by which the setters and Stop find it again; they only change its fields, and
 * MixVoice acts on them when the next block is rendered. A voice leaves the list when it runs out,
 * when its fade ends, or when Play needs its place. The public methods lock the non-recursive
 * mutex themselves, so none of them may be called with it held.
 */
#include "Platform/Audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/Assert.h"

namespace Platform {

AudioMixer::AudioMixer(int sampleRate) : _sampleRate(sampleRate) {
    DECANT_ASSERT(sampleRate > 0, "AudioMixer: the sample rate must be positive");
}

AudioMixer& AudioMixer::Shared() {
    static AudioMixer mixer;
    return mixer;
}

VoiceId AudioMixer::Play(AudioClipPtr clip, VoiceSettings settings) {
    if (!clip || clip->samples() == 0) return 0;
    std::lock_guard lock(_mutex);
    // Voices are appended, so the first one that does not loop is the oldest one-shot. When all 64
    // loop, the oldest loop goes instead. Either is cut off at once, without a fade.
    if (static_cast<int>(_voices.size()) >= kMaxVoices) {
        auto oldest = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.loop; });
        _voices.erase(oldest != _voices.end() ? oldest : _voices.begin());
    }
    Voice voice;
    // Ids start at 1 and are not reused, so 0 can mean no voice and a stale id cannot reach a
    // newer sound.
    voice.id = _nextId++;
    voice.clip = std::move(clip);
    voice.volume = std::max(0.0f, settings.volume);
    // Starting at the target keeps the first block from ramping down from the default of 1.
    voice.currentVolume = voice.volume;
    voice.pitch = std::max(0.0f, settings.pitch);
    voice.loop = settings.loop;
    _voices.push_back(std::move(voice));
    return _voices.back().id;
}

void AudioMixer::Stop(VoiceId id, float fadeSeconds) {
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        // A voice already fading keeps its first fade; a second Stop does not change its speed.
        if (voice.id != id || voice.stopping) continue;
        voice.stopping = true;
        // At least one frame, so a fade of 0 seconds does not divide by zero. The default 0.006 s
        // at 48000 Hz is 288 frames, each taking 1/288 off the gain.
        const float fadeFrames = std::max(1.0f, fadeSeconds * static_cast<float>(_sampleRate));
        voice.fadeStep = 1.0f / fadeFrames;
    }
}

void AudioMixer::StopAll() {
    std::lock_guard lock(_mutex);
    const float fadeFrames = std::max(1.0f, kStopFadeSeconds * static_cast<float>(_sampleRate));
    for (Voice& voice : _voices) {
        voice.stopping = true;
        voice.fadeStep = 1.0f / fadeFrames;
    }
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        if (voice.id == id) voice.volume = std::max(0.0f, volume);
    }
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        if (voice.id == id) voice.pitch = std::max(0.0f, pitch);
    }
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    if (id == 0) return false;
    std::lock_guard lock(_mutex);
    // A fading voice no longer counts as playing, though VoiceCount includes it until the fade
    // ends.
    return std::any_of(_voices.begin(), _voices.end(),
                       [id](const Voice& voice) { return voice.id == id && !voice.stopping; });
}

int AudioMixer::VoiceCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_voices.size());
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(_mutex);
    _masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(_mutex);
    return _masterVolume;
}

void AudioMixer::SetSampleRate(int sampleRate) {
    DECANT_ASSERT(sampleRate > 0, "AudioMixer::SetSampleRate: the rate must be positive");
    std::lock_guard lock(_mutex);
    // Positions are kept in clip samples and the step is worked out per block, so voices already
    // playing keep their speed at the new rate.
    _sampleRate = sampleRate;
}

int AudioMixer::SampleRate() const {
    std::lock_guard lock(_mutex);
    return _sampleRate;
}

// Needs the lock held, frames above zero and a clip that is not empty; Mix and Play see to these.
bool AudioMixer::MixVoice(Voice& voice, float* mono, int frames) {
    const std::vector<float>& data = voice.clip->data();
    const auto count = static_cast<double>(data.size());
    // Clip samples per output frame: a 24000 Hz clip at pitch 1 into 48000 Hz output moves 0.5 a
    // frame, at pitch 2 a whole sample.
    const double step = static_cast<double>(voice.pitch) * voice.clip->frequency() / _sampleRate;
    const float startVolume = voice.currentVolume;
    const float volumeStep = (voice.volume - startVolume) / static_cast<float>(frames);
    double position = voice.position;
    for (int i = 0; i < frames; ++i) {
        if (position >= count) {
            if (!voice.loop || step <= 0.0) {
                voice.position = position;
                return false;
            }
            // Keeps the fraction, and copes with a step longer than the clip: position 250.5 in
            // 100 samples becomes 50.5.
            position = std::fmod(position, count);
        }
        const auto index = static_cast<std::size_t>(position);
        const float fraction = static_cast<float>(position - static_cast<double>(index));
        const float a = data[index];
        float b = 0.0f;
        // The last sample blends towards the first when looping, which joins the seam, and towards
        // silence otherwise.
        if (index + 1 < data.size()) {
            b = data[index + 1];
        } else if (voice.loop) {
            b = data[0];
        }
        // Counting from i + 1 makes the last frame land on the target: 0 to 1 over four frames
        // gives 0.25, 0.5, 0.75, 1. That is why currentVolume can simply take the target
        // afterwards.
        float gain = startVolume + volumeStep * static_cast<float>(i + 1);
        if (voice.stopping) {
            voice.fadeGain -= voice.fadeStep;
            if (voice.fadeGain <= 0.0f) return false;
            gain *= voice.fadeGain;
        }
        mono[i] += (a + (b - a) * fraction) * gain;
        position += step;
    }
    voice.position = position;
    voice.currentVolume = voice.volume;
    return true;
}

void AudioMixer::Mix(float* out, int frames, int channels) {
    DECANT_ASSERT(channels > 0, "AudioMixer::Mix: at least one output channel");
    if (frames <= 0) return;
    std::lock_guard lock(_mutex);
    _scratch.assign(static_cast<std::size_t>(frames), 0.0f);
    std::erase_if(_voices, [&](Voice& voice) { return !MixVoice(voice, _scratch.data(), frames); });
    for (int i = 0; i < frames; ++i) {
        // Clamped after summing and master volume, so a low master volume can bring a loud sum
        // back into range.
        const float sample = std::clamp(_scratch[static_cast<std::size_t>(i)] * _masterVolume, -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c) out[i * channels + c] = sample;
    }
}

void AudioMixer::Advance(double seconds) {
    std::lock_guard lock(_mutex);
    const double frames = seconds * _sampleRate;
    std::erase_if(_voices, [&](Voice& voice) {
        // No output means no fade to hear, so a stopping voice is dropped at once.
        if (voice.stopping) return true;
        // The output rate cancels out: 0.5 s at pitch 2 moves a 48000 Hz clip on by 48000 samples.
        voice.position += frames * voice.pitch * voice.clip->frequency() / _sampleRate;
        if (voice.position < voice.clip->samples()) return false;
        if (!voice.loop) return true;
        voice.position = std::fmod(voice.position, static_cast<double>(voice.clip->samples()));
        return false;
    });
}

}  // namespace Platform
