// The SDL audio device that feeds the shared mixer.
//
// Opens the default output as 32-bit float, stereo, at the mixer's rate (or what the device
// offers; the mixer then follows it), and calls AudioMixer::Mix from SDL's audio thread. When no
// device can be opened (no sound card, a failing driver) it logs a warning and the game runs
// silent: the mixer is then advanced by the frame loop so voices still end on time. Under tests
// SDL_AUDIODRIVER=dummy gives a working device with no output.
#pragma once

#include <cstdint>

namespace Platform {

class AudioMixer;

class SdlAudioDevice {
public:
    explicit SdlAudioDevice(AudioMixer& mixer);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return _device != 0; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }

private:
    static void Callback(void* user, std::uint8_t* stream, int length);

    AudioMixer& _mixer;
    std::uint32_t _device = 0;
    int _sampleRate = 0;
    int _channels = 0;
    bool _initialisedSubsystem = false;
};

}  // namespace Platform
