// The wrapper of the fallback ad network, which loads on its own: the wrapper only asks whether
// its placement is ready, shows it, and pays when the network reports it Finished. The network
// reports on the main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ads.h"
#include "platform/scene.h"

namespace sr {

class FallbackAdsEngine : public Component, public ads::FallbackListener {
  public:
    std::string gameId;  // the game's identifier with the network (a setting)
    bool testMode = false;
    std::string rewardedAdId;               // the rewarded placement (a setting)
    std::function<void()> rewardedComlete;  // the last shown ad's completion callback

    void Start() override;
    void OnDestroy() override;

    [[nodiscard]] bool IsRewardedAdReady() const;
    // True if an ad was started.
    bool showRewardedAd(std::function<void()> callback);

    void OnFallbackAdsReady(const std::string& placementId) override;
    void OnFallbackAdsError(const std::string& message) override;
    void OnFallbackAdsDidStart(const std::string& placementId) override;
    void OnFallbackAdsDidFinish(const std::string& placementId, ads::ShowResult result) override;

  private:
    bool listening_ = false;
};

}  // namespace sr
