/*
 * Builds shared, immutable clips and derives their length from the sample count.
 */
#include "Platform/Audio/AudioClip.h"

#include <utility>

#include "Platform/Core/Assert.h"

namespace Platform {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)), _sampleRate(sampleRate), _samples(std::move(samples)) {
    DECANT_ASSERT(sampleRate > 0, "AudioClip: the sample rate must be positive (48000 is usual)");
}

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, int sampleRate, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

// 24000 samples at 48000 Hz give 0.5; an empty clip gives 0. The division relies on the positive
// rate asserted in the constructor.
float AudioClip::length() const {
    return static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate);
}

}  // namespace Platform
