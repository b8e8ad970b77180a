// SdlAudioDevice: the desktop audio backend, an SDL2 audio device fed by an AudioMixer.
//
// SDL calls the mixer from its own audio thread; the main thread only queues commands. Open()
// gives nothing when there is no usable device; the caller then leaves Audio without a backend
// and the game runs silently.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"

namespace sr {

class SdlAudioDevice : public AudioBackend {
  public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // Opens the default output device. On failure logs one info line and returns null.
    [[nodiscard]] static std::unique_ptr<SdlAudioDevice> Open();
    // Opens the device and installs it as Audio's backend; true when sound will be heard.
    static bool Install();

    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetChannelVolume(AudioChannel channel, float volume) override;

  private:
    SdlAudioDevice();
    static void Callback(void* self, Uint8* stream, int bytes);

    // Heap-held so its address stays fixed for the callback.
    std::unique_ptr<AudioMixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace sr
