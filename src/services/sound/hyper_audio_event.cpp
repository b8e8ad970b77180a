/*
 * Passes an event's clip, channel and volume to the live manager, and reads the channel from JSON
 * by name or number.
 */
#include "services/sound/hyper_audio_event.h"

#include "services/sound/hyper_audio_manager.h"

namespace sr {

void HyperAudioEvent::PlayClip() const {
    HyperAudioManager* manager = HyperAudioManager::Instance();
    if (!manager) return;
    manager->PlayClip(clip, clipType, volume);
}

void ReadValue(const Json& j, HyperAudioEvent::ClipType& out, ReadContext& ctx) {
    if (j.is_string()) {
        if (j == "music")
            out = HyperAudioEvent::ClipType::music;
        else if (j == "sfx")
            out = HyperAudioEvent::ClipType::sfx;
        else
            ctx.Fail("expected \"music\" or \"sfx\"");
        return;
    }
    int v = 0;
    ReadValue(j, v, ctx);
    // Checked before the cast, since a 2 would become a ClipType that matches no case in
    // HyperAudioManager::PlayClip.
    if (v != 0 && v != 1) ctx.Fail("expected \"music\", \"sfx\", 0 or 1, not " + std::to_string(v));
    out = static_cast<HyperAudioEvent::ClipType>(v);
}

}  // namespace sr
