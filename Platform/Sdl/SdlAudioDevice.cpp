/*
 * Connects SDL's default audio output to the shared mixer: Open starts playback, and from then on
 * SDL's audio thread pulls samples through Callback. Close undoes what Open did and may be called
 * repeatedly.
 */
#include "Platform/Sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <string>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Core/Log.h"

namespace Platform {

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer) : _mixer(mixer) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open() {
    if (_device != 0) return true;
    // Starts the subsystem only when it is not yet running and remembers that, so Close does not
    // shut down audio someone else started.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("[Audio] No audio subsystem, the game runs silent: ") + SDL_GetError());
            return false;
        }
        _initialisedSubsystem = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = _mixer.SampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;  // about 10 ms: short enough for taps to feel immediate
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The rate and channel count may differ from the request but the format may not, so Callback
    // can treat the stream as floats.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (_device == 0) {
        Log::Warning(std::string("[Audio] Could not open an audio device, the game runs silent: ") + SDL_GetError());
        return false;
    }
    _sampleRate = obtained.freq;
    _channels = obtained.channels;
    _mixer.SetSampleRate(_sampleRate);
    // SDL opens devices paused. Playback starts last because Callback divides by _channels.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    if (_initialisedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _initialisedSubsystem = false;
    }
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // length counts bytes: 4096 bytes of stereo float make 4096 / 4 / 2 = 512 frames.
    const int frames = length / static_cast<int>(sizeof(float)) / self->_channels;
    self->_mixer.Mix(reinterpret_cast<float*>(stream), frames, self->_channels);
}

}  // namespace Platform
