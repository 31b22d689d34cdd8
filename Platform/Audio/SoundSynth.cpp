#include "Platform/Audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <mutex>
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

AudioClipPtr RenderFlaskSelected(int rate) {
    Track t(rate, 0.5f);
    AddTone(t, 0.0f, 0.06f, 520.0f, 380.0f, 0.04f, 0.35f, 0.001f, 0.015f);  // the body of the lift
    AddGlass(t, 0.0f, 1568.0f, 0.7f, 0.07f);
    AddGlass(t, 0.04f, 2093.0f, 0.45f, 0.07f);
    AddReverb(t, 0.12f, 0.7f);
    return Finish(t, "flaskSelected", 0.8f);
}

AudioClipPtr RenderFlaskDeselected(int rate) {
    Track t(rate, 0.42f);
    AddTone(t, 0.0f, 0.05f, 420.0f, 300.0f, 0.04f, 0.3f, 0.001f, 0.015f);
    AddGlass(t, 0.0f, 1175.0f, 0.6f, 0.06f);
    AddGlass(t, 0.035f, 880.0f, 0.4f, 0.06f);
    AddReverb(t, 0.1f, 0.65f);
    return Finish(t, "flaskDeselected", 0.7f);
}

AudioClipPtr RenderPouringWater(int rate) {
    Track t(rate, 0.8f);
    NoiseSource noise(11);
    AddWhoosh(t, noise, 0.0f, 0.55f, 2200.0f, 700.0f, 1.2f, 0.35f, 0.15f);
    for (int i = 0; i < 9; ++i) AddBubble(t, 0.03f + 0.06f * static_cast<float>(i), noise.Range(500.0f, 1300.0f), 0.3f);
    return Finish(t, "pouringWater", 0.6f);
}

AudioClipPtr RenderLevelCompleted(int rate) {
    Track t(rate, 2.2f);
    NoiseSource noise(21);
    const float arpeggio[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
    for (int i = 0; i < 5; ++i) AddBell(t, 0.09f * static_cast<float>(i), arpeggio[i], 0.5f, 0.32f);
    const float chord[] = {1046.5f, 1318.5f, 1568.0f};
    for (float f : chord) AddBell(t, 0.5f, f, 0.28f, 0.55f);
    for (int i = 0; i < 10; ++i) {
        AddGlass(t, 0.45f + 0.07f * static_cast<float>(i), noise.Range(2600.0f, 4200.0f), 0.08f, 0.05f);
    }
    AddReverb(t, 0.25f, 0.8f);
    return Finish(t, "levelCompleted", 0.85f, 0.002f, 0.2f);
}

AudioClipPtr RenderButtonClick(int rate) {
    Track t(rate, 0.12f);
    NoiseSource noise(31);
    AddTone(t, 0.0f, 0.1f, 1150.0f, 620.0f, 0.03f, 0.8f, 0.0008f, 0.018f);
    AddWhoosh(t, noise, 0.0f, 0.012f, 5000.0f, 3500.0f, 1.0f, 0.15f, 0.1f);
    return Finish(t, "buttonClick", 0.7f, 0.0005f, 0.01f);
}

AudioClipPtr RenderFlaskCompleted(int rate) {
    Track t(rate, 1.4f);
    AddBell(t, 0.0f, 783.99f, 0.55f, 0.3f);
    AddBell(t, 0.07f, 1174.7f, 0.45f, 0.32f);
    const float shimmer[] = {2349.3f, 2637.0f, 3136.0f, 3520.0f, 3951.1f, 4698.6f};
    for (int i = 0; i < 6; ++i) AddGlass(t, 0.12f + 0.055f * static_cast<float>(i), shimmer[i], 0.14f, 0.06f);
    AddReverb(t, 0.28f, 0.78f);
    return Finish(t, "flaskCompleted", 0.8f, 0.002f, 0.15f);
}

AudioClipPtr RenderUndo(int rate) {
    Track t(rate, 0.45f);
    NoiseSource noise(41);
    AddTone(t, 0.0f, 0.16f, 880.0f, 520.0f, 0.12f, 0.6f, 0.004f, 0.07f);
    AddTone(t, 0.11f, 0.16f, 660.0f, 390.0f, 0.12f, 0.35f, 0.004f, 0.07f);
    AddWhoosh(t, noise, 0.0f, 0.3f, 1800.0f, 500.0f, 1.4f, 0.18f, 0.3f);
    AddReverb(t, 0.12f, 0.6f);
    return Finish(t, "undoUsed", 0.7f);
}

AudioClipPtr RenderAddNewFlask(int rate) {
    Track t(rate, 0.75f);
    AddTone(t, 0.0f, 0.2f, 392.0f, 880.0f, 0.15f, 0.45f, 0.02f, 0.12f);
    AddGlass(t, 0.14f, 1318.5f, 0.55f, 0.08f);
    AddGlass(t, 0.21f, 1760.0f, 0.4f, 0.08f);
    AddReverb(t, 0.18f, 0.72f);
    return Finish(t, "addNewFlaskAdded", 0.75f);
}

AudioClipPtr RenderRestartLevel(int rate) {
    Track t(rate, 0.75f);
    NoiseSource noise(51);
    AddWhoosh(t, noise, 0.0f, 0.5f, 350.0f, 2600.0f, 1.1f, 0.5f, 0.6f);
    AddTone(t, 0.05f, 0.3f, 330.0f, 660.0f, 0.25f, 0.2f, 0.03f, 0.15f);
    AddGlass(t, 0.32f, 987.77f, 0.4f, 0.08f);
    AddReverb(t, 0.12f, 0.65f);
    return Finish(t, "restartLevel", 0.7f);
}

AudioClipPtr RenderFlasksIntro(int rate) {
    Track t(rate, 1.1f);
    NoiseSource noise(61);
    AddWhoosh(t, noise, 0.0f, 0.55f, 300.0f, 1600.0f, 1.2f, 0.3f, 0.7f);
    const float pentatonic[] = {1318.5f, 1480.0f, 1661.2f, 1975.5f, 2217.5f, 2637.0f};
    for (int i = 0; i < 6; ++i) AddGlass(t, 0.3f + 0.065f * static_cast<float>(i), pentatonic[i], 0.3f, 0.05f);
    AddReverb(t, 0.15f, 0.7f);
    return Finish(t, "flasksIntro", 0.7f);
}

AudioClipPtr RenderFlasksOutro(int rate) {
    Track t(rate, 0.8f);
    NoiseSource noise(71);
    AddWhoosh(t, noise, 0.0f, 0.5f, 1700.0f, 300.0f, 1.2f, 0.35f, 0.3f);
    AddGlass(t, 0.08f, 1318.5f, 0.25f, 0.06f);
    AddGlass(t, 0.16f, 987.77f, 0.25f, 0.06f);
    AddGlass(t, 0.24f, 659.25f, 0.25f, 0.08f);
    AddReverb(t, 0.12f, 0.65f);
    return Finish(t, "flasksOutro", 0.65f);
}

// A steady stream: low gurgle, a faint splash band and a rain of small bubbles. Long enough for
// the longest pour (about 1.5 s of stream).
AudioClipPtr RenderPour(int rate) {
    Track t(rate, 2.6f);
    NoiseSource noise(81);
    const int n = t.size();
    float low = 0.0f, band = 0.0f, low2 = 0.0f, band2 = 0.0f;
    const float fLow = 2.0f * std::sin(kPi * 700.0f / static_cast<float>(rate));
    const float fSplash = 2.0f * std::sin(kPi * 2400.0f / static_cast<float>(rate));
    for (int i = 0; i < n; ++i) {
        const float seconds = static_cast<float>(i) / static_cast<float>(rate);
        const float white = noise.Next();
        float high = white - low - 0.9f * band;
        band += fLow * high;
        low += fLow * band;
        high = white - low2 - 1.3f * band2;
        band2 += fSplash * high;
        low2 += fSplash * band2;
        const float swell = 0.75f + 0.25f * std::sin(kTau * 2.3f * seconds) * std::sin(kTau * 0.7f * seconds + 1.0f);
        t.samples[static_cast<std::size_t>(i)] += (0.5f * low + 0.08f * band2) * swell;
    }
    float at = 0.02f;
    while (at < 2.5f) {
        AddBubble(t, at, noise.Range(450.0f, 1400.0f), noise.Range(0.08f, 0.22f));
        at += noise.Range(0.015f, 0.06f);
    }
    return Finish(t, "pour", 0.55f, 0.06f, 0.3f);
}

// A pour that cannot be made: two muted, falling knocks on the glass, low and quiet enough to
// say "no" without scolding.
AudioClipPtr RenderPourRefused(int rate) {
    Track t(rate, 0.38f);
    AddTone(t, 0.0f, 0.09f, 392.0f, 330.0f, 0.06f, 0.55f, 0.004f, 0.03f);
    AddTone(t, 0.0f, 0.05f, 784.0f, 660.0f, 0.04f, 0.12f, 0.002f, 0.015f);
    AddTone(t, 0.11f, 0.11f, 311.0f, 262.0f, 0.08f, 0.5f, 0.004f, 0.035f);
    AddTone(t, 0.11f, 0.05f, 622.0f, 524.0f, 0.04f, 0.1f, 0.002f, 0.015f);
    AddReverb(t, 0.08f, 0.55f);
    return Finish(t, "pourRefused", 0.5f);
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
    switch (sound) {
        case SynthSound::FlaskSelected: return RenderFlaskSelected(sampleRate);
        case SynthSound::FlaskDeselected: return RenderFlaskDeselected(sampleRate);
        case SynthSound::PouringWater: return RenderPouringWater(sampleRate);
        case SynthSound::LevelCompleted: return RenderLevelCompleted(sampleRate);
        case SynthSound::ButtonClick: return RenderButtonClick(sampleRate);
        case SynthSound::FlaskCompleted: return RenderFlaskCompleted(sampleRate);
        case SynthSound::Undo: return RenderUndo(sampleRate);
        case SynthSound::AddNewFlask: return RenderAddNewFlask(sampleRate);
        case SynthSound::RestartLevel: return RenderRestartLevel(sampleRate);
        case SynthSound::FlasksIntro: return RenderFlasksIntro(sampleRate);
        case SynthSound::FlasksOutro: return RenderFlasksOutro(sampleRate);
        case SynthSound::Pour: return RenderPour(sampleRate);
        case SynthSound::PourRefused: return RenderPourRefused(sampleRate);
    }
    return nullptr;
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
