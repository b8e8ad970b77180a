// WebAudioDevice: the web audio backend, the engine's AudioMixer played through the browser's
// Web Audio.
//
// Browsers keep a page silent until the player touches it, so the audio context starts
// suspended and is resumed by the first touch, click or key press; until then nothing sounds and
// the game runs as usual. The context pulls blocks of mixed samples on the main thread (there is
// no audio thread on the web), and is suspended while the page is hidden.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"

namespace sr {

class WebAudioDevice : public AudioBackend {
  public:
    static constexpr int kChannels = 2;
    static constexpr int kBlockFrames = 2048;  // per pull: about 43 ms at 48 kHz

    // Makes the audio context; null (with one info line) when the browser has no Web Audio.
    [[nodiscard]] static std::unique_ptr<WebAudioDevice> Open();
    // Opens the device and installs it as Audio's backend; true when sound can be heard.
    static bool Install();

    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetChannelVolume(AudioChannel channel, float volume) override;

    // Hidden pages go quiet; showing the page again resumes sound once it had been started.
    static void SetPaused(bool paused);

  private:
    explicit WebAudioDevice(int sampleRate);

    std::unique_ptr<AudioMixer> mixer_;
    std::vector<float> block_;  // one pull, interleaved; the page reads it from here
};

}  // namespace sr
