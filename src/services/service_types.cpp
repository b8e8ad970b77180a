// Registers the service components and data assets: the object pool, sound events and the
// rewarded-ad front with its two network wrappers.
#include "game/game_types.h"
#include "services/ads/fallback_ads_engine.h"
#include "services/ads/primary_ads_engine.h"
#include "services/ads/quorvel_ad_manager.h"
#include "services/pool/particle_pool.h"
#include "services/pool/pool.h"
#include "services/pool/pooled_behaviour.h"
#include "services/sound/hyper_audio_event.h"
#include "services/sound/hyper_audio_manager.h"

namespace sr {

// The strings are the names content is written against, so changing one breaks the files that use
// it, while a C++ member can be renamed freely as long as its string stays.
void RegisterServiceTypes() {
    auto& registry = TypeRegistry::Get();
    // sourceTemplate and OnDestroyEvent are left out because the pool sets them on each copy at
    // run time.
    registry.Register<PooledBehaviour>("PooledBehaviour", [](TypeBuilder<PooledBehaviour>& t) {
        t.Field("initialPoolSize", &PooledBehaviour::initialPoolSize)
            .Field("OneTimeUse", &PooledBehaviour::OneTimeUse);
    });
    registry.Register<ParticlePool>("ParticlePool", [](TypeBuilder<ParticlePool>& t) {
        t.Field("Particle", &ParticlePool::Particle)
            .Field("ParticleDuration", &ParticlePool::ParticleDuration)
            .Call("Finish", &ParticlePool::Finish)
            .Call("CountDown", &ParticlePool::CountDown)
            .Call("PlayOneTimeUse", &ParticlePool::PlayOneTimeUse);
    });
    // initialPoolSize and OneTimeUse are listed only under PooledBehaviour, so this link is what
    // relates them to ParticlePool, whose own entry does not repeat them.
    registry.Inherit<ParticlePool, PooledBehaviour>();
    registry.Register<Pool>("Pool");

    // An event starts as an sfx at volume 1 with no clip. ClipType has its own ReadValue overload,
    // which takes a name or a number.
    registry.Register<HyperAudioEvent>("HyperAudioEvent", [](TypeBuilder<HyperAudioEvent>& t) {
        t.Field("clipType", &HyperAudioEvent::clipType)
            .Field("volume", &HyperAudioEvent::volume)
            .Field("clip", &HyperAudioEvent::clip);
    });
    // Has no fields to author, because Awake creates both of its audio sources.
    registry.Register<HyperAudioManager>("HyperAudioManager");

    registry.Register<PrimaryAdsEngine>("PrimaryAdsEngine", [](TypeBuilder<PrimaryAdsEngine>& t) {
        t.Field("rewardedAdId", &PrimaryAdsEngine::rewardedAdId)
            .Field("testDeviceIds", &PrimaryAdsEngine::testDeviceIds);
    });
    registry.Register<FallbackAdsEngine>(
        "FallbackAdsEngine", [](TypeBuilder<FallbackAdsEngine>& t) {
            t.Field("gameId", &FallbackAdsEngine::gameId)
                .Field("testMode", &FallbackAdsEngine::testMode)
                .Field("rewardedAdId", &FallbackAdsEngine::rewardedAdId);
        });
    // The two fields are the front's links to the engines registered just above.
    registry.Register<QuorvelAdManager>("QuorvelAdManager", [](TypeBuilder<QuorvelAdManager>& t) {
        t.Field("primaryAdsEngine", &QuorvelAdManager::primaryAdsEngine)
            .Field("fallbackAdsEngine", &QuorvelAdManager::fallbackAdsEngine);
    });
}

}  // namespace sr
