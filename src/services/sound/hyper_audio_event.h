// A sound event: an authored data asset naming a clip, the channel it plays on and its volume.
//     { "type": "HyperAudioEvent", "clipType": "sfx", "volume": 0.8, "clip": "sounds/gem.wav" }
// "clipType" is "music" (0) or "sfx" (1). Gameplay holds events and fires them with PlayClip().
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/content.h"

namespace sr {

class HyperAudioEvent : public Asset {
  public:
    enum class ClipType : std::int32_t { music = 0, sfx = 1 };

    ClipType clipType = ClipType::sfx;
    float volume = 1.0f;
    std::shared_ptr<AudioClip> clip;

    // Plays through the live HyperAudioManager; does nothing when there is none.
    void PlayClip() const;
};

void ReadValue(const Json& j, HyperAudioEvent::ClipType& out, ReadContext& ctx);

}  // namespace sr
