// The shared effects channel: one-shots overlap, each at its effect's volume; the types without an
// effect play nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Runtime/GameObject.h"
#include "Platform/Runtime/HeadlessApp.h"
#include "Scripts/AudioManager.h"

using namespace Platform;

namespace {
struct AudioManagerFixture : ::testing::Test {
    AudioMixer mixer;  // outlives the app, whose teardown stops the sources playing into it
    HeadlessApp app{60};
    AudioManager* audio = nullptr;

    void SetUp() override {
        GameObject* object = GameObject::Create("AudioManager");
        auto* source = object->AddComponent<AudioSource>();
        source->SetMixer(&mixer);
        audio = object->AddComponent<AudioManager>();
        audio->sfxSource = source;
        audio->UseSynthesizedClips();
    }
    // The mixer's output level over one block while only what was just started plays.
    float Peak() {
        std::vector<float> out(2 * 4800);
        mixer.Mix(out.data(), 4800, 2);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        return peak;
    }
};
}  // namespace

TEST_F(AudioManagerFixture, TwoEffectsInOneFrameBothPlay) {
    EXPECT_EQ(AudioManager::Instance, audio);
    audio->PlaySFX(E_SoundType::flaskSelected);
    audio->PlaySFX(E_SoundType::flaskCompleted);
    EXPECT_EQ(mixer.VoiceCount(), 2);
}

TEST_F(AudioManagerFixture, AnEffectPlaysAtItsVolume) {
    audio->flaskSelected.volume = 1.0f;
    audio->PlaySFX(E_SoundType::flaskSelected);
    const float full = Peak();
    mixer.StopAll();
    mixer.Advance(1.0);
    audio->flaskSelected.volume = 0.8f;
    audio->PlaySFX(E_SoundType::flaskSelected);
    EXPECT_NEAR(Peak(), 0.8f * full, 0.02f * full);
}

TEST_F(AudioManagerFixture, TypesWithoutAnEffectPlayNothing) {
    for (E_SoundType type : {E_SoundType::none, E_SoundType::pouringWater, static_cast<E_SoundType>(42)}) {
        audio->PlaySFX(type);
    }
    EXPECT_EQ(mixer.VoiceCount(), 0);
    EXPECT_NE(audio->pouringWater.audioClip, nullptr);  // kept, never played here
}
