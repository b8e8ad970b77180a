// Registers the service components and data assets: the object pool, sound events, vibration,
// remote values with their manager and the analytics starter, and the rewarded-ad front with its
// two network wrappers.
#include "services/services_types.h"

#include "services/ads/fallback_ads_engine.h"
#include "services/ads/primary_ads_engine.h"
#include "services/ads/quorvel_ad_manager.h"
#include "services/notifications/local_notification_manager.h"
#include "services/pool/particle_pool.h"
#include "services/pool/pool.h"
#include "services/pool/pooled_behaviour.h"
#include "services/remote/monetization_tools_manager.h"
#include "services/remote/remote_config_manager.h"
#include "services/remote/remote_integer.h"
#include "services/service_set.h"
#include "services/sound/hyper_audio_event.h"
#include "services/sound/hyper_audio_manager.h"
#include "services/vibration/vibration.h"

namespace sr {

namespace {

// A remote value by its asset path; any kind of remote value will do.
void ReadRemoteData(const Json& j, std::shared_ptr<RemoteDataAsset>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();  // an empty entry, skipped by the manager
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a remote value's path under content/");
    std::shared_ptr<Asset> asset;
    // A load failure is reported through ctx like the other checks here, with the loader's own
    // message kept at the end.
    try {
        asset = AssetDatabase::Get().LoadJsonAsset(j.get<std::string>());
    } catch (const ContentError& e) {
        ctx.Fail(std::string("cannot load remote value: ") + e.what());
    }
    // The cast is to the common base, so a RemoteInteger passes as would another kind of remote
    // value; an asset of an unrelated type, such as a HyperAudioEvent, gives null and fails on the
    // next line.
    out = std::dynamic_pointer_cast<RemoteDataAsset>(asset);
    if (!out) ctx.Fail("asset is not a remote value");
}

}  // namespace

// Content finds each type and member by the string given here, so a string must change together
// with the content that uses it. Types with custom checks use FieldFn, which hands the raw JSON to
// a reader; plain members use Field.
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
    // Relates ParticlePool to the entry that lists initialPoolSize and OneTimeUse; without it
    // those two would have to be repeated above.
    r.Inherit<ParticlePool, PooledBehaviour>();
    r.Register<Pool>("Pool");

    r.Register<HyperAudioEvent>("HyperAudioEvent", [](TypeBuilder<HyperAudioEvent>& t) {
        t.Field("clipType", &HyperAudioEvent::clipType)
            .Field("volume", &HyperAudioEvent::volume)
            .Field("clip", &HyperAudioEvent::clip);
    });
    r.Register<HyperAudioManager>("HyperAudioManager");

    r.Register<ServiceSet>("ServiceSet");
    r.Register<Vibration>("Vibration");

    r.Register<RemoteInteger>("RemoteInteger", [](TypeBuilder<RemoteInteger>& t) {
        t.FieldFn("remoteKey", [](RemoteInteger& v, const Json& j, ReadContext& ctx) {
             ReadValue(j, v.remoteKey, ctx);
             // The key is used twice, to ask the service and to build the cache name:
             // "CharacterIndex" is cached as "remote_CharacterIndex". Assets with empty keys would
             // all share the bare prefix as their cache name.
             if (v.remoteKey.empty()) ctx.Fail("a remote value needs a key");
         }).FieldFn("defaultValue", [](RemoteInteger& v, const Json& j, ReadContext& ctx) {
            ReadValue(j, v.defaultValue, ctx);
        });
    });
    r.Register<RemoteConfigManager>("RemoteConfigManager", [](TypeBuilder<RemoteConfigManager>& t) {
        // Read by hand because entries are paths to assets of an abstract type and may be null,
        // which ReadRemoteData handles one at a time.
        t.FieldFn("remoteDatas", [](RemoteConfigManager& m, const Json& j, ReadContext& ctx) {
            if (!j.is_array()) ctx.Fail("expected an array of remote values");
            // Sized up front so that JSON entry i lands in slot i, and whatever the list held
            // before is dropped. An array of a path, a null and another path gives three slots
            // with the middle one empty.
            m.remoteDatas.assign(j.size(), nullptr);
            for (std::size_t i = 0; i < j.size(); ++i) {
                // Lives for one pass of the loop, so a failure is reported under the index of the
                // entry being read and not of an earlier one.
                PathScope scope(ctx, i);
                ReadRemoteData(j[i], m.remoteDatas[i], ctx);
            }
        });
    });
    // The hooks are registered although their bodies are empty, so content can already name them
    // as call targets.
    r.Register<MonetizationToolsManager>(
        "MonetizationToolsManager", [](TypeBuilder<MonetizationToolsManager>& t) {
            t.Call("Level_5_End_Event", &MonetizationToolsManager::Level_5_End_Event)
                .Call("Level_10_End_Event", &MonetizationToolsManager::Level_10_End_Event)
                .Call("Level_20_End_Event", &MonetizationToolsManager::Level_20_End_Event)
                .Call("Level_50_End_Event", &MonetizationToolsManager::Level_50_End_Event);
        });

    r.Register<LocalNotificationManager>(
        "LocalNotificationManager", [](TypeBuilder<LocalNotificationManager>& t) {
            // Makes a range-checked reader for one integer member. The member pointer and both
            // bounds are captured by value because the reader is used after this lambda has
            // returned. Despite its name it serves minutes as well as hours.
            auto hourOfDay = [](std::int32_t LocalNotificationManager::*field, int min, int max) {
                return [field, min, max](LocalNotificationManager& m, const Json& j,
                                         ReadContext& ctx) {
                    // The value goes into the member first and is then tested there. Both bounds
                    // are allowed: with 0 and 59, a minuteRange of 59 passes, while 60 fails with
                    // "expected 0..59".
                    ReadValue(j, m.*field, ctx);
                    if (m.*field < min || m.*field > max)
                        ctx.Fail("expected " + std::to_string(min) + ".." + std::to_string(max));
                };
            };
            t.Field("channelName", &LocalNotificationManager::channelName)
                .Field("isNative", &LocalNotificationManager::isNative)
                .Field("localNotifications", &LocalNotificationManager::localNotifications)
                .FieldFn("startClock", hourOfDay(&LocalNotificationManager::startClock, 0, 23))
                .FieldFn("minuteRange", hourOfDay(&LocalNotificationManager::minuteRange, 0, 59))
                .FieldFn("startDiff_tillClock",
                         hourOfDay(&LocalNotificationManager::startDiff_tillClock, 0, 23));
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
    // Its two fields refer to the engine types registered just above, one for each ad network
    // wrapper.
    r.Register<QuorvelAdManager>("QuorvelAdManager", [](TypeBuilder<QuorvelAdManager>& t) {
        t.Field("primaryAdsEngine", &QuorvelAdManager::primaryAdsEngine)
            .Field("fallbackAdsEngine", &QuorvelAdManager::fallbackAdsEngine);
    });
}

}  // namespace sr
