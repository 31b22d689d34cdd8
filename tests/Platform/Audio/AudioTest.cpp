/*
 * Mixes small clips with known samples and checks the output frame by frame, then checks the
 * synthesised effects the game plays. The mixer tests share one path: Play adds a voice, Mix or
 * Advance moves time on, and voices that have run out are gone from VoiceCount afterwards. The
 * AudioSource test drives the same mixer through a component. The SoundSynth tests compare whole
 * clips, by pointer where one shared clip is expected and by bits where two renders must agree.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/SoundSynth.h"
#include "Platform/Runtime/HeadlessApp.h"

using namespace Platform;

namespace {

// At 1000 samples a second one frame is one millisecond, so a clip's sample count can be read
// directly as frame indexes in the mixed output.
constexpr int kRate = 1000;

AudioClipPtr Constant(float value, int samples) {
    return AudioClip::Make("constant", kRate, std::vector<float>(static_cast<std::size_t>(samples), value));
}

std::vector<float> MixMono(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    mixer.Mix(out.data(), frames, 1);
    return out;
}

// Measures how long a flat clip sounded. The threshold ignores rounding residue, so a constant
// signal counts once per frame until it ends.
int NonSilent(const std::vector<float>& samples) {
    int count = 0;
    for (float s : samples) count += std::fabs(s) > 1e-6f ? 1 : 0;
    return count;
}

}  // namespace

TEST(AudioMixer, OverlappingOneShotsSumAndTheSumStaysInRange) {
    AudioMixer mixer(kRate);
    // Frame 10 lies inside both clips (0.3 + 0.4), frame 75 is past the 50-sample one, and frame
    // 150 is past both.
    mixer.Play(Constant(0.3f, 100));
    mixer.Play(Constant(0.4f, 50));
    std::vector<float> out = MixMono(mixer, 200);
    EXPECT_NEAR(out[10], 0.7f, 1e-6f);
    EXPECT_NEAR(out[75], 0.3f, 1e-6f);
    EXPECT_EQ(out[150], 0.0f);
    EXPECT_EQ(mixer.VoiceCount(), 0);

    // The mixer is empty again here, so these five play alone. Even without the second clip the
    // sum is 0.8 - 0.9 + 0.9 + 0.9 = 1.7, which is enough to hit the limit exactly.
    mixer.Play(Constant(0.8f, 100));
    mixer.Play(Constant(0.8f, 100), {0.5f});
    mixer.Play(Constant(-0.9f, 100), {1.0f});
    mixer.Play(Constant(0.9f, 100));
    mixer.Play(Constant(0.9f, 100));
    out = MixMono(mixer, 100);
    for (float s : out) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GE(s, -1.0f);
    }
    EXPECT_EQ(out[0], 1.0f);  // 2.0 clamps
}

TEST(AudioMixer, TheOldestOneShotGivesWayWhenTooManyPlay) {
    AudioMixer mixer(kRate);
    const VoiceId hum = mixer.Play(Constant(0.1f, 100), {1.0f, 1.0f, true});
    const VoiceId first = mixer.Play(Constant(0.1f, 100));
    // With hum and first this makes kMaxVoices + 7 plays, so seven one-shots must go. The oldest
    // of them is first; hum is older still but loops, so it is passed over. Advancing 0.2 s is 200
    // frames, past the end of the 100-sample clips, which leaves hum as the single voice.
    for (int i = 0; i < AudioMixer::kMaxVoices + 5; ++i) mixer.Play(Constant(0.1f, 100));
    EXPECT_EQ(mixer.VoiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsPlaying(hum));  // a looping voice is kept
    EXPECT_FALSE(mixer.IsPlaying(first));
    mixer.Advance(0.2);  // no device: time still ends the one-shots
    EXPECT_EQ(mixer.VoiceCount(), 1);
}

TEST(AudioMixer, PitchScalesTheLengthByItsInverse) {
    const struct {
        float pitch;
        int expected;
    } cases[] = {{1.0f, 400}, {2.0f, 200}, {0.5f, 800}, {1.25f, 320}};
    // A pitch of 1.25 walks the clip 1.25 samples per frame, so 400 samples last 400 / 1.25 = 320
    // frames. The 2000 mixed frames leave room for the longest case, 800, and the tolerance of one
    // frame allows for the step at the clip's end.
    for (const auto& c : cases) {
        AudioMixer mixer(kRate);
        mixer.Play(Constant(0.5f, 400), {1.0f, c.pitch});
        EXPECT_NEAR(NonSilent(MixMono(mixer, 2000)), c.expected, 1) << "pitch " << c.pitch;
    }
}

TEST(AudioMixer, ResamplingInterpolatesBetweenSamples) {
    AudioMixer mixer(kRate);
    // At pitch 0.5 frame n reads clip position n / 2. Frame 1 falls midway between 0 and 1, frame
    // 2 lands on the sample 1, and frame 5 reads position 2.5, midway between 0 and -1.
    mixer.Play(AudioClip::Make("ramp", kRate, {0.0f, 1.0f, 0.0f, -1.0f}), {1.0f, 0.5f});
    const std::vector<float> out = MixMono(mixer, 8);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
    EXPECT_NEAR(out[5], -0.5f, 1e-6f);
}

TEST(AudioMixer, StoppingFadesOutInsteadOfCutting) {
    AudioMixer mixer(48000);
    // The clip loops, so it cannot run out by itself: silence at frame 999 has to come from the
    // fade. IsPlaying turns false at once on Stop, yet the voice is still mixed until the fade is
    // done, about 21 ms at most here.
    const VoiceId voice = mixer.Play(AudioClip::Make("hum", 48000, std::vector<float>(48000, 0.5f)), {1.0f, 1.0f, true});
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    std::vector<float> out(1000);
    mixer.Mix(out.data(), 1000, 1);
    EXPECT_GT(out[0], 0.45f);
    EXPECT_GT(out[100], 0.0f);
    EXPECT_LT(out[100], out[0]);
    EXPECT_EQ(out[999], 0.0f);
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST(AudioSource, PlaysItsClipAtItsPitchAndOneShotsOverlap) {
    // The mixer outlives the app: destroying the app's objects stops their sources on it.
    AudioMixer mixer(kRate);
    HeadlessApp app;
    auto* source = GameObject::Create("flask")->AddComponent<AudioSource>();
    source->SetMixer(&mixer);
    // 100 samples at pitch 2 fill 50 frames, and both 10-sample one-shots end well inside them.
    // That is why the non-silent count is 50, while frame 0 holds all three at 0.25.
    source->SetClip(Constant(0.25f, 100));
    source->SetPitch(2.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(Constant(0.5f, 10), 0.5f);
    source->PlayOneShot(Constant(0.5f, 10), 0.5f);
    std::vector<float> out = MixMono(mixer, 200);
    EXPECT_NEAR(out[0], 0.25f + 0.25f + 0.25f, 1e-6f);
    EXPECT_EQ(NonSilent(out), 50);
    EXPECT_FALSE(source->isPlaying());

    // Looping rules out the clip simply ending, so the false below can come just from the
    // deactivation.
    source->SetLoop(true);
    source->Play();
    source->gameObject().SetActive(false);  // disabling stops it
    EXPECT_FALSE(source->isPlaying());
}

TEST(SoundSynth, EveryEffectIsShortCleanAndDistinct) {
    std::set<std::vector<float>> seen;
    for (SynthSound sound : kAllSynthSounds) {
        SCOPED_TRACE(std::string(EnumName(sound)));
        const AudioClipPtr clip = SoundSynth::Render(sound);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.05f);
        EXPECT_LT(clip->length(), 3.0f);
        const auto& data = clip->data();
        EXPECT_LT(std::fabs(data.front()), 1e-3f);  // starts and ends at silence: no click
        EXPECT_LT(std::fabs(data.back()), 1e-3f);
        float peak = 0;
        for (float s : data) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.9f);
        // The insert fails if an earlier effect had identical samples, which is how distinctness
        // is checked.
        EXPECT_TRUE(seen.insert(data).second);
    }
    EXPECT_EQ(SoundSynth::Get(SynthSound::Pour), SoundSynth::Get(SynthSound::Pour));  // kept after the first
    EXPECT_GE(SoundSynth::Get(SynthSound::Pour)->length(), 2.2f);
}

// The worker and callers of Get race for the clips: whoever makes one, its samples are the eager
// render's to the bit and each clip is made once.
TEST(SoundSynth, ClipsMadeInTheBackgroundMatchTheEagerRenderToTheBit) {
    SoundSynth::Prepare();
    SoundSynth::Prepare();  // a second start does nothing
    std::array<AudioClipPtr, kAllSynthSounds.size()> fromAnotherThread;
    std::thread other([&] {
        // Walks the sounds from last to first while the main thread walks from first to last, so
        // both ask for clips the other has not reached yet. The index is tested before it is
        // decremented, so the unsigned value stays valid down to 0. Each thread fills its own
        // array, and the join makes this one readable.
        for (std::size_t i = kAllSynthSounds.size(); i-- > 0;) fromAnotherThread[i] = SoundSynth::Get(kAllSynthSounds[i]);
    });
    std::array<AudioClipPtr, kAllSynthSounds.size()> fromHere;
    for (std::size_t i = 0; i < kAllSynthSounds.size(); ++i) fromHere[i] = SoundSynth::Get(kAllSynthSounds[i]);
    other.join();
    for (std::size_t i = 0; i < kAllSynthSounds.size(); ++i) {
        const SynthSound sound = kAllSynthSounds[i];
        SCOPED_TRACE(std::string(EnumName(sound)));
        ASSERT_TRUE(fromHere[i]);
        EXPECT_EQ(fromHere[i], fromAnotherThread[i]);  // one clip, shared
        const AudioClipPtr eager = SoundSynth::Render(sound, AudioMixer::kDefaultSampleRate);
        // Fatal on a mismatch, because the memcmp below takes its length from the eager clip and
        // would otherwise read past a shorter one. Comparing bytes also tells 0.0 from -0.0, which
        // == does not.
        ASSERT_EQ(fromHere[i]->samples(), eager->samples());
        EXPECT_EQ(fromHere[i]->frequency(), eager->frequency());
        EXPECT_EQ(0, std::memcmp(fromHere[i]->data().data(), eager->data().data(), eager->data().size() * sizeof(float)));
    }
    EXPECT_EQ(SoundSynth::PreparedCount(), static_cast<int>(kAllSynthSounds.size()));
}

namespace {

// FNV-1a over a clip's name, rate and sample bits: any change to a single sample changes it.
std::uint64_t ClipFingerprint(const AudioClip& clip) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The running hash carries over between calls, so the order of name, rate and samples is part
    // of the result. Numbers are hashed as they lie in memory, so the recorded values also depend
    // on the machine's byte order.
    auto mix = [&hash](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(bytes)[i];
            hash *= 0x100000001b3ull;
        }
    };
    mix(clip.name().data(), clip.name().size());
    const int rate = clip.frequency();
    mix(&rate, sizeof rate);
    mix(clip.data().data(), clip.data().size() * sizeof(float));
    return hash;
}

}  // namespace

// The effects are tuned by ear: a change to how they are rendered must leave every sample as it
// was at both rates the game uses. The fingerprints were taken from the tuned renders.
TEST(SoundSynth, EveryEffectKeepsItsTunedSamplesToTheBit) {
    struct Recorded {
        SynthSound sound;
        std::uint64_t at48000, at44100;
    };
    const Recorded recorded[] = {
        {SynthSound::FlaskSelected, 0x5c5c27bbd65f497aull, 0x6feaf87e88e153eaull},
        {SynthSound::FlaskDeselected, 0x4419dbe08e75f6e1ull, 0xef1d93f631f33fb5ull},
        {SynthSound::PouringWater, 0xd9b604911663b369ull, 0x922a8753d6515a36ull},
        {SynthSound::LevelCompleted, 0x8f906f21a373a648ull, 0xb0a2000658a1da1bull},
        {SynthSound::ButtonClick, 0xf2a96ae0b4ed98ccull, 0x07d6c157979ed10eull},
        {SynthSound::FlaskCompleted, 0xbbe07ec9ac21f589ull, 0x7331b27f68846ed6ull},
        {SynthSound::Undo, 0xa1eb9026690b2167ull, 0xbb0605f1b999b346ull},
        {SynthSound::AddNewFlask, 0x874d8807762f74beull, 0x40a00bd1a9790992ull},
        {SynthSound::RestartLevel, 0x487da5064f80e2d5ull, 0xb05f9e54d287ae1full},
        {SynthSound::FlasksIntro, 0x121cc8c64054bbeaull, 0x16ca2245bdb3df5cull},
        {SynthSound::FlasksOutro, 0x54db56947d166c1eull, 0x9261c32166bd0b7eull},
        {SynthSound::Pour, 0x7f33ddf0a8c7002eull, 0x3f435b5022061277ull},
        {SynthSound::PourRefused, 0xa58abd29a15c7f45ull, 0xf908de3c257bd428ull},
    };
    // A sound added to kAllSynthSounds without a row in the table stops the test here. Since the
    // clip's name is hashed too, renaming a clip changes its fingerprint even when the samples
    // stay the same.
    ASSERT_EQ(std::size(recorded), kAllSynthSounds.size());
    for (const Recorded& row : recorded) {
        SCOPED_TRACE(std::string(EnumName(row.sound)));
        const std::uint64_t at48000 = ClipFingerprint(*SoundSynth::Render(row.sound, 48000));
        const std::uint64_t at44100 = ClipFingerprint(*SoundSynth::Render(row.sound, 44100));
        EXPECT_EQ(at48000, row.at48000);
        EXPECT_EQ(at44100, row.at44100);
    }
}
