// The one audio manager of the process: owns the music and effects channels that sound events
// play on. The first manager created survives scene loads; any later one removes itself.
#pragma once

#include <memory>

#include "platform/audio_source.h"
#include "platform/scene.h"
#include "services/sound/hyper_audio_event.h"

namespace sr {

class HyperAudioManager : public Component {
  public:
    static inline Ref<HyperAudioManager> instance;  // the live manager, empty until one exists
    Ref<AudioSource> musicSource;
    Ref<AudioSource> sfxSource;

    // The live manager, or null (also when its object has been destroyed).
    [[nodiscard]] static HyperAudioManager* Instance();

    void Awake() override;

    void PlayClip(const std::shared_ptr<AudioClip>& targetClip, HyperAudioEvent::ClipType clipType,
                  float volume);
};

}  // namespace sr
