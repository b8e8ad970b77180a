/*
 * Plays sound events on two sources that Awake adds to the manager's own object, one for music and
 * one for effects. The first live manager claims the static instance; a later one destroys its
 * object and returns before adding sources. Instance() treats a destroyed manager as none, so a
 * new one can then take over.
 */
#include "services/sound/hyper_audio_manager.h"

#include "platform/log.h"

namespace sr {

HyperAudioManager* HyperAudioManager::Instance() {
    HyperAudioManager* manager = instance.Get();
    if (!manager || manager->IsDestroyed() || manager->Object().IsDestroyed()) return nullptr;
    return manager;
}

void HyperAudioManager::Awake() {
    if (Instance() && Instance() != this) {
        GetWorld().Destroy(Object());
        return;
    }
    instance = SelfRefAs<HyperAudioManager>();
    GetWorld().DontDestroyOnLoad(Object());
    // Our sources play on one engine channel each; the music one is routed to the music channel.
    AudioSource* music = Object().AddComponent<AudioSource>();
    music->channel = AudioChannel::Music;
    musicSource = music->SelfRefAs<AudioSource>();
    sfxSource = Object().AddComponent<AudioSource>()->SelfRefAs<AudioSource>();
}

void HyperAudioManager::PlayClip(const std::shared_ptr<AudioClip>& targetClip,
                                 HyperAudioEvent::ClipType clipType, float volume) {
    switch (clipType) {
        case HyperAudioEvent::ClipType::sfx:
            if (AudioSource* sfx = sfxSource.Get()) {
                sfx->PlayOneShot(targetClip);
                sfx->SetVolume(volume);
            }
            return;
        case HyperAudioEvent::ClipType::music:
            if (AudioSource* music = musicSource.Get()) {
                // Music replaces the source's clip, so one track plays at a time; effects use
                // PlayOneShot and leave the source's clip alone.
                music->clip = targetClip;
                music->Play();
                music->SetVolume(volume);
            }
            return;
    }
    // Reached only by a value outside the enum, since both cases return even when their source is
    // gone.
    Log::Error(">>> ERROR : clip type has NO audioSource");
}

}  // namespace sr
