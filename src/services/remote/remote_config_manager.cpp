#include "services/remote/remote_config_manager.h"

#include <map>

#include "platform/remote_config.h"

namespace sr {

template <class Fn>
auto RemoteConfigManager::Guarded(Fn fn) {
    std::weak_ptr<Component> weak = SelfRef().Weak();
    return [weak, fn](const remote::TaskResult& task) {
        if (std::shared_ptr<Component> self = weak.lock())
            fn(static_cast<RemoteConfigManager&>(*self), task);
    };
}

bool RemoteConfigManager::IsInitialized() {
    RemoteConfigManager* manager = Instance.Get();
    return manager && !manager->IsDestroyed() && manager->configInitialized;
}

void RemoteConfigManager::Awake() {
    Instance = SelfRefAs<RemoteConfigManager>();
    GetWorld().DontDestroyOnLoad(Object());
    // Continuation A, on the service's thread.
    remote::RemoteConfig::Service().CheckAndFixDependenciesAsync()->ContinueWith(
        Guarded([](RemoteConfigManager& self, const remote::TaskResult& task) {
            if (task.exception) return;
            remote::RemoteConfig::Service().SetAnalyticsCollectionEnabled(true);
            self.EnqueueAction([&self] { self.RegisterDefaultsAndFetch(); });
        }));
}

void RemoteConfigManager::Update() {
    // Callbacks run outside the lock; those they enqueue run in this same drain.
    while (QueueHasElements())
        if (std::function<void()> action = _actionQueue.PopFront()) action();
}

void RemoteConfigManager::EnqueueAction(std::function<void()> action) {
    _actionQueue.Enqueue(std::move(action));
}

void RemoteConfigManager::RegisterDefaultsAndFetch() {
    std::map<std::string, remote::Value> defaults;
    for (const std::shared_ptr<RemoteDataAsset>& data : remoteDatas) {
        if (!data) continue;
        std::optional<remote::Value> value = data->DefaultValue();
        if (value && !defaults.contains(data->remoteKey)) defaults.emplace(data->remoteKey, *value);
    }
    remote::RemoteConfig::Service().SetDefaults(defaults);
    configInitialized = true;
    // Continuation C, on the service's thread. A cache expiration of zero always asks.
    remote::RemoteConfig::Service().FetchAsync(0.0)->ContinueWith(
        Guarded([](RemoteConfigManager& self, const remote::TaskResult& task) {
            if (task.exception) return;
            if (task.IsCompleted()) remote::RemoteConfig::Service().ActivateFetched();
            self.EnqueueAction([&self] { self.UpdateRemoteDatas(); });
        }));
}

void RemoteConfigManager::UpdateRemoteDatas() {
    for (const std::shared_ptr<RemoteDataAsset>& data : remoteDatas) {
        if (!data) continue;
        // A value that cannot be read ends the pass; later ones keep their cached values.
        if (!data->UpdateRemoteData()) return;
    }
}

}  // namespace sr
