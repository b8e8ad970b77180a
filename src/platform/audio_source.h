// AudioSource: a component that plays clips on one of the engine's two audio channels. Play()
// starts its assigned clip (on the music channel it replaces whatever played there);
// PlayOneShot() overlaps effects without touching the assigned clip. The volume belongs to the
// channel, so it applies to everything still sounding on it.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/scene.h"

namespace sr {

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    AudioChannel channel = AudioChannel::Effects;
    bool loop = false;  // music channel only
    bool playOnAwake = false;

    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);
    [[nodiscard]] float Volume() const { return volume_; }
    void SetVolume(float volume);

    void OnEnable() override;

  private:
    friend void RegisterAudioSourceType();
    float volume_ = 1.0f;  // authored start value; SetVolume applies it to the channel
};

void RegisterAudioSourceType();

}  // namespace sr
