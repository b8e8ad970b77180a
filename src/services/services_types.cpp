// Registers the service components and data assets: the object pool, sound events, vibration,
// remote values and the rewarded-ad front with its two network wrappers.
#include "services/services_types.h"

#include "services/ads/fallback_ads_engine.h"
#include "services/ads/primary_ads_engine.h"
#include "services/ads/quorvel_ad_manager.h"
#include "services/pool/particle_pool.h"
#include "services/pool/pool.h"
#include "services/pool/pooled_behaviour.h"
#include "services/remote/remote_integer.h"
#include "services/sound/hyper_audio_event.h"
#include "services/sound/hyper_audio_manager.h"
#include "services/vibration/vibration.h"

namespace sr {

void RegisterServicesTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<PooledBehaviour>("PooledBehaviour", [](TypeBuilder<PooledBehaviour>& t) {
        t.Field("initialPoolSize", &PooledBehaviour::initialPoolSize)
            .Field("OneTimeUse", &PooledBehaviour::OneTimeUse);
    });
    r.Register<ParticlePool>("ParticlePool", [](TypeBuilder<ParticlePool>& t) {
        t.Field("Particle", &ParticlePool::Particle)
            .Field("ParticleDuration", &ParticlePool::ParticleDuration)
            .Call("Finish", &ParticlePool::Finish)
            .Call("CountDown", &ParticlePool::CountDown)
            .Call("PlayOneTimeUse", &ParticlePool::PlayOneTimeUse);
    });
    r.Inherit<ParticlePool, PooledBehaviour>();
    r.Register<Pool>("Pool");

    r.Register<HyperAudioEvent>("HyperAudioEvent", [](TypeBuilder<HyperAudioEvent>& t) {
        t.Field("clipType", &HyperAudioEvent::clipType)
            .Field("volume", &HyperAudioEvent::volume)
            .Field("clip", &HyperAudioEvent::clip);
    });
    r.Register<HyperAudioManager>("HyperAudioManager");

    r.Register<Vibration>("Vibration");

    r.Register<RemoteInteger>("RemoteInteger", [](TypeBuilder<RemoteInteger>& t) {
        t.Field("remoteKey", &RemoteInteger::remoteKey)
            .Field("defaultValue", &RemoteInteger::defaultValue);
    });

    r.Register<PrimaryAdsEngine>("PrimaryAdsEngine", [](TypeBuilder<PrimaryAdsEngine>& t) {
        t.Field("rewardedAdId", &PrimaryAdsEngine::rewardedAdId)
            .Field("testDeviceIds", &PrimaryAdsEngine::testDeviceIds);
    });
    r.Register<FallbackAdsEngine>("FallbackAdsEngine", [](TypeBuilder<FallbackAdsEngine>& t) {
        t.Field("gameId", &FallbackAdsEngine::gameId)
            .Field("testMode", &FallbackAdsEngine::testMode)
            .Field("rewardedAdId", &FallbackAdsEngine::rewardedAdId);
    });
    r.Register<QuorvelAdManager>("QuorvelAdManager", [](TypeBuilder<QuorvelAdManager>& t) {
        t.Field("primaryAdsEngine", &QuorvelAdManager::primaryAdsEngine)
            .Field("fallbackAdsEngine", &QuorvelAdManager::fallbackAdsEngine);
    });
}

}  // namespace sr
