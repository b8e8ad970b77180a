// Starts the remote-configuration service at launch, registers the remote values' defaults,
// fetches and activates the remote values, and has every remote value cache its current one.
//
// The service reports through task continuations that run off the main thread. They only call
// the service; everything that touches game objects or the preference store is handed to the
// main thread through _actionQueue, which Update drains every frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/action_queue.h"
#include "platform/scene.h"
#include "services/remote/remote_data_asset.h"

namespace sr {

class RemoteConfigManager : public Component {
  public:
    ActionQueue _actionQueue;  // work for the main thread; guarded by its own lock
    bool configInitialized = false;
    static inline Ref<RemoteConfigManager> Instance;            // the manager created last
    std::vector<std::shared_ptr<RemoteDataAsset>> remoteDatas;  // authored; may hold nulls

    [[nodiscard]] static bool IsInitialized();

    void Awake() override;
    void Update() override;

    // Any thread.
    void EnqueueAction(std::function<void()> action);

  private:
    [[nodiscard]] bool QueueHasElements() const { return _actionQueue.HasElements(); }
    // Wraps a continuation so that it does nothing once the manager is gone.
    template <class Fn>
    auto Guarded(Fn fn);
    void RegisterDefaultsAndFetch();  // step B, main thread
    void UpdateRemoteDatas();         // step D, main thread
};

}  // namespace sr
