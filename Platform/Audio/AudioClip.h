// A sound held in memory: mono float samples in [-1, 1] at the clip's own sample rate.
//
// Clips are immutable once made and shared between the sources and voices that play them
// (std::shared_ptr<const AudioClip>), so a voice on the audio thread never sees a clip change.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Platform {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    static std::shared_ptr<const AudioClip> Make(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return _name; }
    int frequency() const { return _sampleRate; }
    int samples() const { return static_cast<int>(_samples.size()); }
    float length() const;  // seconds
    const std::vector<float>& data() const { return _samples; }

private:
    std::string _name;
    int _sampleRate;
    std::vector<float> _samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Platform
