// A gate that celebrates every time the player passes: sound, confetti and the "Flag_stand" clip.
#pragma once

#include <memory>
#include <vector>

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "services/sound/hyper_audio_event.h"

namespace sr {

class CheckPoint : public Component {
  public:
    std::vector<Ref<ParticleSystem>> Confetti;
    std::shared_ptr<HyperAudioEvent> AudioEvent;
    Ref<Animation> Anim;  // the gate's own animation

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sr
