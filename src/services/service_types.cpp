// Registers the service components and data assets: the object pool and sound events.
#include "game/game_types.h"
#include "services/pool/particle_pool.h"
#include "services/pool/pool.h"
#include "services/pool/pooled_behaviour.h"
#include "services/sound/hyper_audio_event.h"
#include "services/sound/hyper_audio_manager.h"

namespace sr {

void RegisterServiceTypes() {
    auto& registry = TypeRegistry::Get();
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
    registry.Inherit<ParticlePool, PooledBehaviour>();
    registry.Register<Pool>("Pool");

    registry.Register<HyperAudioEvent>("HyperAudioEvent", [](TypeBuilder<HyperAudioEvent>& t) {
        t.Field("clipType", &HyperAudioEvent::clipType)
            .Field("volume", &HyperAudioEvent::volume)
            .Field("clip", &HyperAudioEvent::clip);
    });
    registry.Register<HyperAudioManager>("HyperAudioManager");
}

}  // namespace sr
