// The wrapper of the primary ad network, which the game drives itself: it creates, loads and
// re-loads the rewarded ad and tracks its state.
//
// The network answers from its own thread. Its handlers only store single atomic words
// (primaryInited, rewardedState) and hand everything else, the completion callback above all,
// to the main thread through a locked queue that Update drains.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/action_queue.h"
#include "platform/ads.h"
#include "platform/scene.h"
#include "services/ads/ads_state.h"

namespace sr {

class PrimaryAdsEngine : public Component {
  public:
    static constexpr float kTickSeconds = 3.0f;

    std::atomic<bool> primaryInited{false};
    std::string rewardedAdId;  // the rewarded ad unit (a setting)
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    std::atomic<AdsState> rewardedState{AdsState::None};
    std::optional<ads::AdRequest> rewardedRequest;
    std::function<void()> rewardedComlete;  // the last shown ad's completion callback
    ads::RequestConfiguration requestConfiguration;
    float updateTimer = kTickSeconds;
    std::vector<std::string> testDeviceIds;  // authored: devices that get test ads

    void Start() override;
    void Update() override;

    // True if an ad was started.
    bool showRewardedAd(std::function<void()> callback);

    void loadRewardedAd();
    void InitRewarded();

    // Network events; called on the network's thread.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const ads::AdError& error);
    void HandleRewardedAdFailedToShow(const ads::AdError& error);
    void HandleUserEarnedReward(const ads::Reward& reward);
    void HandleRewardedAdClosed();

  private:
    // Handlers reach the component through this, so an event that outlives it does nothing.
    template <class Fn>
    auto Guarded(Fn fn);
    ActionQueue mainThread_;
};

}  // namespace sr
