#include "Platform/Audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "Platform/Audio/AudioMixer.h"

namespace Platform {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

// xorshift32: deterministic and independent of the game's shared generator.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : _state(seed ? seed : 0x9e3779b9u) {}
    float Next() {  // [-1, 1]
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state) / 2147483648.0f - 1.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    std::uint32_t _state;
};

struct Track {
    int rate;
    std::vector<float> samples;

    Track(int sampleRate, float seconds)
        : rate(sampleRate), samples(static_cast<std::size_t>(seconds * static_cast<float>(sampleRate)), 0.0f) {}

    int Frame(float seconds) const { return static_cast<int>(seconds * static_cast<float>(rate)); }
    int size() const { return static_cast<int>(samples.size()); }
};

// Linear attack, exponential decay, and a short release so that every partial ends at zero.
float Envelope(float t, float duration, float attack, float decay) {
    if (t < 0.0f || t >= duration) return 0.0f;
    float gain = attack > 0.0f && t < attack ? t / attack : 1.0f;
    gain *= std::exp(-(t - std::min(t, attack)) / decay);
    const float release = std::min(0.012f, duration * 0.5f);
    if (duration - t < release) gain *= (duration - t) / release;
    return gain;
}

// A sine partial whose frequency glides exponentially from f0 to f1 over `glide` seconds.
void AddTone(Track& track, float start, float duration, float f0, float f1, float glide, float amplitude,
             float attack, float decay) {
    const int first = track.Frame(start);
    const int count = std::min(track.Frame(duration), track.size() - first);
    const float dt = 1.0f / static_cast<float>(track.rate);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * dt;
        const float k = glide > 0.0f ? std::min(1.0f, t / glide) : 1.0f;
        const float frequency = f0 * std::pow(f1 / f0, k);
        phase += kTau * frequency * dt;
        if (phase > kTau) phase -= kTau;
        track.samples[static_cast<std::size_t>(first + i)] +=
            amplitude * Envelope(t, duration, attack, decay) * std::sin(phase);
    }
}

// A struck glass: slightly inharmonic partials, the higher ones dying sooner.
void AddGlass(Track& track, float start, float frequency, float amplitude, float decay) {
    struct Partial {
        float ratio, gain, decayScale;
    };
    constexpr Partial partials[] = {{1.0f, 1.0f, 1.0f}, {2.02f, 0.32f, 0.55f}, {2.76f, 0.18f, 0.4f},
                                    {4.18f, 0.07f, 0.25f}};
    for (const Partial& p : partials) {
        const float d = decay * p.decayScale;
        AddTone(track, start, d * 6.0f, frequency * p.ratio, frequency * p.ratio, 0.0f, amplitude * p.gain,
                0.0015f, d);
    }
}

// A rounder bell for chimes: near-harmonic partials and a longer tail.
void AddBell(Track& track, float start, float frequency, float amplitude, float decay) {
    struct Partial {
        float ratio, gain, decayScale;
    };
    constexpr Partial partials[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.28f, 0.6f}, {3.01f, 0.1f, 0.35f},
                                    {0.5f, 0.12f, 1.2f}};
    for (const Partial& p : partials) {
        const float d = decay * p.decayScale;
        AddTone(track, start, d * 5.0f, frequency * p.ratio, frequency * p.ratio, 0.0f, amplitude * p.gain,
                0.003f, d);
    }
}

// Noise through a state-variable band-pass whose centre sweeps from f0 to f1; `shape` in [0, 1]
// places the loudest moment within the duration (0 = at the start, 1 = at the end).
void AddWhoosh(Track& track, NoiseSource& noise, float start, float duration, float f0, float f1, float q,
               float amplitude, float shape) {
    const int first = track.Frame(start);
    const int count = std::min(track.Frame(duration), track.size() - first);
    float low = 0.0f;
    float band = 0.0f;
    const float peak = std::clamp(shape, 0.05f, 0.95f);
    for (int i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        const float centre = f0 * std::pow(f1 / f0, u);
        const float f = 2.0f * std::sin(kPi * std::min(centre, static_cast<float>(track.rate) / 7.0f) /
                                        static_cast<float>(track.rate));
        const float high = noise.Next() - low - q * band;
        band += f * high;
        low += f * band;
        const float rise = u < peak ? u / peak : (1.0f - u) / (1.0f - peak);
        const float gain = rise * rise * (3.0f - 2.0f * rise);  // smoothstep: no edges
        track.samples[static_cast<std::size_t>(first + i)] += amplitude * gain * band;
    }
}

// A bubble: a short sine whose pitch rises as it closes.
void AddBubble(Track& track, float start, float frequency, float amplitude) {
    const float decay = std::clamp(18.0f / frequency * 1.6f, 0.012f, 0.045f);
    AddTone(track, start, decay * 5.0f, frequency, frequency * 1.7f, decay * 3.0f, amplitude, 0.002f, decay);
}

// A small Schroeder reverb (four combs, two all-passes) added at `wet` level.
void AddReverb(Track& track, float wet, float room) {
    const float scale = static_cast<float>(track.rate) / 44100.0f;
    const int combLengths[] = {1116, 1188, 1277, 1356};
    const int allpassLengths[] = {556, 441};
    std::vector<float> out(track.samples.size(), 0.0f);
    for (int length : combLengths) {
        std::vector<float> line(static_cast<std::size_t>(static_cast<float>(length) * scale), 0.0f);
        std::size_t index = 0;
        float damp = 0.0f;
        for (std::size_t i = 0; i < track.samples.size(); ++i) {
            const float delayed = line[index];
            damp = delayed * 0.6f + damp * 0.4f;
            line[index] = track.samples[i] + damp * room;
            out[i] += delayed * 0.25f;
            index = (index + 1) % line.size();
        }
    }
    for (int length : allpassLengths) {
        std::vector<float> line(static_cast<std::size_t>(static_cast<float>(length) * scale), 0.0f);
        std::size_t index = 0;
        for (float& sample : out) {
            const float delayed = line[index];
            line[index] = sample + delayed * 0.5f;
            sample = delayed - sample * 0.5f;
            index = (index + 1) % line.size();
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) track.samples[i] += out[i] * wet;
}

// Ramps both ends to silence, removes any offset and normalises the peak.
AudioClipPtr Finish(Track& track, std::string_view name, float peak, float fadeIn = 0.002f,
                    float fadeOut = 0.03f) {
    const int in = std::max(1, track.Frame(fadeIn));
    const int out = std::max(1, track.Frame(fadeOut));
    const int n = track.size();
    for (int i = 0; i < std::min(in, n); ++i) {
        track.samples[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (int i = 0; i < std::min(out, n); ++i) {
        track.samples[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
    }
    float loudest = 0.0f;
    for (float s : track.samples) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0.0f) {
        for (float& s : track.samples) s *= peak / loudest;
    }
    return AudioClip::Make(std::string(name), track.rate, std::move(track.samples));
}

// The stream under a pour: a low gurgle (noise through a band-pass at `from`), a faint splash
// band at `to` and a slow swell, at `amplitude`, over the whole clip.
void AddStream(Track& track, NoiseSource& noise, float gurgle, float splash, float amplitude) {
    const int n = track.size();
    const float rate = static_cast<float>(track.rate);
    float low = 0.0f, band = 0.0f, low2 = 0.0f, band2 = 0.0f;
    const float fLow = 2.0f * std::sin(kPi * gurgle / rate);
    const float fSplash = 2.0f * std::sin(kPi * splash / rate);
    for (int i = 0; i < n; ++i) {
        const float seconds = static_cast<float>(i) / rate;
        const float white = noise.Next();
        float high = white - low - 0.9f * band;
        band += fLow * high;
        low += fLow * band;
        high = white - low2 - 1.3f * band2;
        band2 += fSplash * high;
        low2 += fSplash * band2;
        const float swell = 0.75f + 0.25f * std::sin(kTau * 2.3f * seconds) * std::sin(kTau * 0.7f * seconds + 1.0f);
        track.samples[static_cast<std::size_t>(i)] += (amplitude * low + 0.08f * band2) * swell;
    }
}

// What a layer of an effect plays; the fields each reads are listed in SynthLayer.
enum class SynthVoice {
    Tone,        // start, duration, from -> to over glide, amplitude, attack, decay
    Glass,       // start, pitch, amplitude, decay
    Bell,        // start, pitch, amplitude, decay
    Whoosh,      // start, duration, band from -> to, q, amplitude, shape
    Bubble,      // start, pitch, amplitude
    Stream,      // the whole clip: gurgle band `from`, splash band `to`, amplitude
    BubbleRain,  // bubbles from start to `until`, pitch, amplitude and gap each drawn from the noise
};

struct NoiseRange {
    float low = 0.0f, high = 0.0f;
};

// One voice of an effect, played `count` times `step` seconds apart. A struck voice's pitch is
// `from`, or the repeat's entry of `pitches`, or (when `randomPitch` is set) drawn from the effect's
// noise as the repeat starts.
struct SynthLayer {
    SynthVoice voice = SynthVoice::Tone;
    float start = 0.0f;
    float duration = 0.0f;
    float from = 0.0f, to = 0.0f;
    float glide = 0.0f;
    float amplitude = 0.0f;
    float attack = 0.0f, decay = 0.0f;
    float q = 0.0f, shape = 0.0f;
    int count = 1;
    float step = 0.0f;
    std::span<const float> pitches = {};
    NoiseRange randomPitch = {};
    // BubbleRain only.
    float until = 0.0f;
    NoiseRange randomAmplitude = {}, randomGap = {};
};

struct SynthEffect {
    SynthSound sound;
    std::string_view name;
    float seconds;
    std::uint32_t noiseSeed;  // 0: the effect uses no noise
    std::span<const SynthLayer> layers;
    float reverbWet, reverbRoom;  // no reverb at a wet level of 0
    float peak;
    float fadeIn = 0.002f, fadeOut = 0.03f;
};

constexpr float kLevelCompletedArpeggio[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
constexpr float kLevelCompletedChord[] = {1046.5f, 1318.5f, 1568.0f};
constexpr float kFlaskCompletedShimmer[] = {2349.3f, 2637.0f, 3136.0f, 3520.0f, 3951.1f, 4698.6f};
constexpr float kFlasksIntroPentatonic[] = {1318.5f, 1480.0f, 1661.2f, 1975.5f, 2217.5f, 2637.0f};

// A lift: the body's falling knock, then two rising glass tinks.
constexpr SynthLayer kFlaskSelectedLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.06f, .from = 520.0f, .to = 380.0f, .glide = 0.04f, .amplitude = 0.35f, .attack = 0.001f, .decay = 0.015f},
    {.voice = SynthVoice::Glass, .from = 1568.0f, .amplitude = 0.7f, .decay = 0.07f},
    {.voice = SynthVoice::Glass, .start = 0.04f, .from = 2093.0f, .amplitude = 0.45f, .decay = 0.07f},
};
// A put-down: the lift's shape, lower, its tinks falling.
constexpr SynthLayer kFlaskDeselectedLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.05f, .from = 420.0f, .to = 300.0f, .glide = 0.04f, .amplitude = 0.3f, .attack = 0.001f, .decay = 0.015f},
    {.voice = SynthVoice::Glass, .from = 1175.0f, .amplitude = 0.6f, .decay = 0.06f},
    {.voice = SynthVoice::Glass, .start = 0.035f, .from = 880.0f, .amplitude = 0.4f, .decay = 0.06f},
};
constexpr SynthLayer kPouringWaterLayers[] = {
    {.voice = SynthVoice::Whoosh, .duration = 0.55f, .from = 2200.0f, .to = 700.0f, .amplitude = 0.35f, .q = 1.2f, .shape = 0.15f},
    {.voice = SynthVoice::Bubble, .start = 0.03f, .amplitude = 0.3f, .count = 9, .step = 0.06f, .randomPitch = {500.0f, 1300.0f}},
};
// A rising bell arpeggio into a held chord, sparkles over it.
constexpr SynthLayer kLevelCompletedLayers[] = {
    {.voice = SynthVoice::Bell, .amplitude = 0.5f, .decay = 0.32f, .count = 5, .step = 0.09f, .pitches = kLevelCompletedArpeggio},
    {.voice = SynthVoice::Bell, .start = 0.5f, .amplitude = 0.28f, .decay = 0.55f, .count = 3, .pitches = kLevelCompletedChord},
    {.voice = SynthVoice::Glass, .start = 0.45f, .amplitude = 0.08f, .decay = 0.05f, .count = 10, .step = 0.07f, .randomPitch = {2600.0f, 4200.0f}},
};
constexpr SynthLayer kButtonClickLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.1f, .from = 1150.0f, .to = 620.0f, .glide = 0.03f, .amplitude = 0.8f, .attack = 0.0008f, .decay = 0.018f},
    {.voice = SynthVoice::Whoosh, .duration = 0.012f, .from = 5000.0f, .to = 3500.0f, .amplitude = 0.15f, .q = 1.0f, .shape = 0.1f},
};
constexpr SynthLayer kFlaskCompletedLayers[] = {
    {.voice = SynthVoice::Bell, .from = 783.99f, .amplitude = 0.55f, .decay = 0.3f},
    {.voice = SynthVoice::Bell, .start = 0.07f, .from = 1174.7f, .amplitude = 0.45f, .decay = 0.32f},
    {.voice = SynthVoice::Glass, .start = 0.12f, .amplitude = 0.14f, .decay = 0.06f, .count = 6, .step = 0.055f, .pitches = kFlaskCompletedShimmer},
};
constexpr SynthLayer kUndoLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.16f, .from = 880.0f, .to = 520.0f, .glide = 0.12f, .amplitude = 0.6f, .attack = 0.004f, .decay = 0.07f},
    {.voice = SynthVoice::Tone, .start = 0.11f, .duration = 0.16f, .from = 660.0f, .to = 390.0f, .glide = 0.12f, .amplitude = 0.35f, .attack = 0.004f, .decay = 0.07f},
    {.voice = SynthVoice::Whoosh, .duration = 0.3f, .from = 1800.0f, .to = 500.0f, .amplitude = 0.18f, .q = 1.4f, .shape = 0.3f},
};
constexpr SynthLayer kAddNewFlaskLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.2f, .from = 392.0f, .to = 880.0f, .glide = 0.15f, .amplitude = 0.45f, .attack = 0.02f, .decay = 0.12f},
    {.voice = SynthVoice::Glass, .start = 0.14f, .from = 1318.5f, .amplitude = 0.55f, .decay = 0.08f},
    {.voice = SynthVoice::Glass, .start = 0.21f, .from = 1760.0f, .amplitude = 0.4f, .decay = 0.08f},
};
constexpr SynthLayer kRestartLevelLayers[] = {
    {.voice = SynthVoice::Whoosh, .duration = 0.5f, .from = 350.0f, .to = 2600.0f, .amplitude = 0.5f, .q = 1.1f, .shape = 0.6f},
    {.voice = SynthVoice::Tone, .start = 0.05f, .duration = 0.3f, .from = 330.0f, .to = 660.0f, .glide = 0.25f, .amplitude = 0.2f, .attack = 0.03f, .decay = 0.15f},
    {.voice = SynthVoice::Glass, .start = 0.32f, .from = 987.77f, .amplitude = 0.4f, .decay = 0.08f},
};
constexpr SynthLayer kFlasksIntroLayers[] = {
    {.voice = SynthVoice::Whoosh, .duration = 0.55f, .from = 300.0f, .to = 1600.0f, .amplitude = 0.3f, .q = 1.2f, .shape = 0.7f},
    {.voice = SynthVoice::Glass, .start = 0.3f, .amplitude = 0.3f, .decay = 0.05f, .count = 6, .step = 0.065f, .pitches = kFlasksIntroPentatonic},
};
constexpr SynthLayer kFlasksOutroLayers[] = {
    {.voice = SynthVoice::Whoosh, .duration = 0.5f, .from = 1700.0f, .to = 300.0f, .amplitude = 0.35f, .q = 1.2f, .shape = 0.3f},
    {.voice = SynthVoice::Glass, .start = 0.08f, .from = 1318.5f, .amplitude = 0.25f, .decay = 0.06f},
    {.voice = SynthVoice::Glass, .start = 0.16f, .from = 987.77f, .amplitude = 0.25f, .decay = 0.06f},
    {.voice = SynthVoice::Glass, .start = 0.24f, .from = 659.25f, .amplitude = 0.25f, .decay = 0.08f},
};
// A steady stream and a rain of small bubbles, long enough for the longest pour (about 1.5 s of
// stream).
constexpr SynthLayer kPourLayers[] = {
    {.voice = SynthVoice::Stream, .from = 700.0f, .to = 2400.0f, .amplitude = 0.5f},
    {.voice = SynthVoice::BubbleRain, .start = 0.02f, .randomPitch = {450.0f, 1400.0f}, .until = 2.5f,
     .randomAmplitude = {0.08f, 0.22f}, .randomGap = {0.015f, 0.06f}},
};
// A pour that cannot be made: two muted, falling knocks on the glass, low and quiet enough to
// say "no" without scolding.
constexpr SynthLayer kPourRefusedLayers[] = {
    {.voice = SynthVoice::Tone, .duration = 0.09f, .from = 392.0f, .to = 330.0f, .glide = 0.06f, .amplitude = 0.55f, .attack = 0.004f, .decay = 0.03f},
    {.voice = SynthVoice::Tone, .duration = 0.05f, .from = 784.0f, .to = 660.0f, .glide = 0.04f, .amplitude = 0.12f, .attack = 0.002f, .decay = 0.015f},
    {.voice = SynthVoice::Tone, .start = 0.11f, .duration = 0.11f, .from = 311.0f, .to = 262.0f, .glide = 0.08f, .amplitude = 0.5f, .attack = 0.004f, .decay = 0.035f},
    {.voice = SynthVoice::Tone, .start = 0.11f, .duration = 0.05f, .from = 622.0f, .to = 524.0f, .glide = 0.04f, .amplitude = 0.1f, .attack = 0.002f, .decay = 0.015f},
};

// One row per effect, in SynthSound's order.
constexpr SynthEffect kEffects[] = {
    {SynthSound::FlaskSelected, "flaskSelected", 0.5f, 0, kFlaskSelectedLayers, 0.12f, 0.7f, 0.8f},
    {SynthSound::FlaskDeselected, "flaskDeselected", 0.42f, 0, kFlaskDeselectedLayers, 0.1f, 0.65f, 0.7f},
    {SynthSound::PouringWater, "pouringWater", 0.8f, 11, kPouringWaterLayers, 0.0f, 0.0f, 0.6f},
    {SynthSound::LevelCompleted, "levelCompleted", 2.2f, 21, kLevelCompletedLayers, 0.25f, 0.8f, 0.85f, 0.002f, 0.2f},
    {SynthSound::ButtonClick, "buttonClick", 0.12f, 31, kButtonClickLayers, 0.0f, 0.0f, 0.7f, 0.0005f, 0.01f},
    {SynthSound::FlaskCompleted, "flaskCompleted", 1.4f, 0, kFlaskCompletedLayers, 0.28f, 0.78f, 0.8f, 0.002f, 0.15f},
    {SynthSound::Undo, "undoUsed", 0.45f, 41, kUndoLayers, 0.12f, 0.6f, 0.7f},
    {SynthSound::AddNewFlask, "addNewFlaskAdded", 0.75f, 0, kAddNewFlaskLayers, 0.18f, 0.72f, 0.75f},
    {SynthSound::RestartLevel, "restartLevel", 0.75f, 51, kRestartLevelLayers, 0.12f, 0.65f, 0.7f},
    {SynthSound::FlasksIntro, "flasksIntro", 1.1f, 61, kFlasksIntroLayers, 0.15f, 0.7f, 0.7f},
    {SynthSound::FlasksOutro, "flasksOutro", 0.8f, 71, kFlasksOutroLayers, 0.12f, 0.65f, 0.65f},
    {SynthSound::Pour, "pour", 2.6f, 81, kPourLayers, 0.0f, 0.0f, 0.55f, 0.06f, 0.3f},
    {SynthSound::PourRefused, "pourRefused", 0.38f, 0, kPourRefusedLayers, 0.08f, 0.55f, 0.5f},
};

static_assert(std::size(kEffects) == kAllSynthSounds.size(), "SoundSynth: every SynthSound needs a row in kEffects");
static_assert([] {
    for (std::size_t i = 0; i < std::size(kEffects); ++i) {
        if (kEffects[i].sound != kAllSynthSounds[i]) return false;
    }
    return true;
}(), "SoundSynth: kEffects' rows must follow SynthSound's order");

float LayerPitch(const SynthLayer& layer, int repeat, NoiseSource& noise) {
    if (layer.randomPitch.high > 0.0f) return noise.Range(layer.randomPitch.low, layer.randomPitch.high);
    if (!layer.pitches.empty()) return layer.pitches[static_cast<std::size_t>(repeat)];
    return layer.from;
}

void PlayLayer(Track& track, NoiseSource& noise, const SynthLayer& layer) {
    if (layer.voice == SynthVoice::Stream) {
        AddStream(track, noise, layer.from, layer.to, layer.amplitude);
        return;
    }
    if (layer.voice == SynthVoice::BubbleRain) {
        for (float at = layer.start; at < layer.until;) {
            // Drawn in this order when the rain was tuned: amplitude, then pitch, then the gap.
            const float amplitude = noise.Range(layer.randomAmplitude.low, layer.randomAmplitude.high);
            const float pitch = noise.Range(layer.randomPitch.low, layer.randomPitch.high);
            AddBubble(track, at, pitch, amplitude);
            at += noise.Range(layer.randomGap.low, layer.randomGap.high);
        }
        return;
    }
    for (int repeat = 0; repeat < layer.count; ++repeat) {
        const float start = layer.start + layer.step * static_cast<float>(repeat);
        switch (layer.voice) {
            case SynthVoice::Tone:
                AddTone(track, start, layer.duration, layer.from, layer.to, layer.glide, layer.amplitude, layer.attack,
                        layer.decay);
                break;
            case SynthVoice::Glass: AddGlass(track, start, LayerPitch(layer, repeat, noise), layer.amplitude, layer.decay); break;
            case SynthVoice::Bell: AddBell(track, start, LayerPitch(layer, repeat, noise), layer.amplitude, layer.decay); break;
            case SynthVoice::Whoosh:
                AddWhoosh(track, noise, start, layer.duration, layer.from, layer.to, layer.q, layer.amplitude, layer.shape);
                break;
            case SynthVoice::Bubble: AddBubble(track, start, LayerPitch(layer, repeat, noise), layer.amplitude); break;
            case SynthVoice::Stream:
            case SynthVoice::BubbleRain: break;
        }
    }
}

}  // namespace

std::string_view EnumName(SynthSound sound) {
    switch (sound) {
        case SynthSound::FlaskSelected: return "FlaskSelected";
        case SynthSound::FlaskDeselected: return "FlaskDeselected";
        case SynthSound::PouringWater: return "PouringWater";
        case SynthSound::LevelCompleted: return "LevelCompleted";
        case SynthSound::ButtonClick: return "ButtonClick";
        case SynthSound::FlaskCompleted: return "FlaskCompleted";
        case SynthSound::Undo: return "Undo";
        case SynthSound::AddNewFlask: return "AddNewFlask";
        case SynthSound::RestartLevel: return "RestartLevel";
        case SynthSound::FlasksIntro: return "FlasksIntro";
        case SynthSound::FlasksOutro: return "FlasksOutro";
        case SynthSound::Pour: return "Pour";
        case SynthSound::PourRefused: return "PourRefused";
    }
    return "Unknown";
}

AudioClipPtr SoundSynth::Render(SynthSound sound, int sampleRate) {
    const SynthEffect& effect = kEffects[static_cast<std::size_t>(sound)];
    Track track(sampleRate, effect.seconds);
    NoiseSource noise(effect.noiseSeed);
    for (const SynthLayer& layer : effect.layers) PlayLayer(track, noise, layer);
    if (effect.reverbWet > 0.0f) AddReverb(track, effect.reverbWet, effect.reverbRoom);
    return Finish(track, effect.name, effect.peak, effect.fadeIn, effect.fadeOut);
}

namespace {

// A bank slot's index is its sound's value.
static_assert([] {
    for (std::size_t i = 0; i < kAllSynthSounds.size(); ++i) {
        if (static_cast<std::size_t>(kAllSynthSounds[i]) != i) return false;
    }
    return true;
}());

// The run's clips, each made once by whichever comes first: the worker or a caller of Get. A slot
// is claimed (Making) under the lock and rendered outside it, so the worker and the main thread
// can render different clips at once, and nobody renders one twice.
class Bank {
public:
    ~Bank() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        if (_worker.joinable()) _worker.join();
    }

    AudioClipPtr Get(SynthSound sound) {
        const auto index = static_cast<std::size_t>(sound);
        std::unique_lock lock(_mutex);
        _made.wait(lock, [&] { return _slots[index].state != State::Making; });
        if (_slots[index].state == State::Ready) return _slots[index].clip;
        MakeLocked(index, lock);
        return _slots[index].clip;
    }

    void StartWorker() {
        std::lock_guard lock(_mutex);
        if (_worker.joinable()) return;
        _worker = std::thread([this] { WorkerLoop(); });
    }

    int ReadyCount() {
        std::lock_guard lock(_mutex);
        return static_cast<int>(std::count_if(_slots.begin(), _slots.end(),
                                              [](const Slot& slot) { return slot.state == State::Ready; }));
    }

private:
    enum class State { Empty, Making, Ready };
    struct Slot {
        State state = State::Empty;
        AudioClipPtr clip;
    };

    // Called with the lock held and the slot empty; returns with the lock held and the slot ready.
    void MakeLocked(std::size_t index, std::unique_lock<std::mutex>& lock) {
        _slots[index].state = State::Making;
        lock.unlock();
        AudioClipPtr clip = SoundSynth::Render(kAllSynthSounds[index], AudioMixer::kDefaultSampleRate);
        lock.lock();
        _slots[index] = {State::Ready, std::move(clip)};
        _made.notify_all();
    }

    void WorkerLoop() {
        std::unique_lock lock(_mutex);
        for (std::size_t index = 0; index < _slots.size() && !_stopping; ++index) {
            if (_slots[index].state == State::Empty) MakeLocked(index, lock);
        }
    }

    std::mutex _mutex;
    std::condition_variable _made;
    std::array<Slot, kAllSynthSounds.size()> _slots;
    bool _stopping = false;
    std::thread _worker;  // last: joined before the rest is destroyed
};

Bank& TheBank() {
    static Bank bank;
    return bank;
}

}  // namespace

AudioClipPtr SoundSynth::Get(SynthSound sound) { return TheBank().Get(sound); }

void SoundSynth::Prepare() { TheBank().StartWorker(); }

int SoundSynth::PreparedCount() { return TheBank().ReadyCount(); }

}  // namespace Platform
