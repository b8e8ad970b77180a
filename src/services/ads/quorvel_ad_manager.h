// The rewarded-ad front that callers see. A caller asks for an ad with a completion callback
// that pays the reward; the primary network is tried first, then the fallback. The callback runs
// on the main thread once the reward has been earned, and never otherwise: callers get no
// failure signal, a reward that is not earned simply never arrives.
//     QuorvelAdManager::ShowRewardedAd([this] { AddGemSaved(Reward, false); });
#pragma once

#include <functional>

#include "platform/scene.h"
#include "services/ads/fallback_ads_engine.h"
#include "services/ads/primary_ads_engine.h"

namespace sr {

class QuorvelAdManager : public Component {
  public:
    Ref<PrimaryAdsEngine> primaryAdsEngine;    // wired in the services template
    Ref<FallbackAdsEngine> fallbackAdsEngine;  // wired in the services template
    bool initialized = false;
    static inline Ref<QuorvelAdManager> Instance;  // the front created last
    // Tells the player no ad is ready (the interface's toast, wired where the game is put
    // together, so the services do not reach into the interface).
    static inline std::function<void()> AdNotReadyNotice;

    // Shows a rewarded ad from the first network that has one; OnComplete runs once the player
    // has watched it through. With none ready the player is told and nothing else happens.
    static void ShowRewardedAd(std::function<void()> OnComplete);
    // Whether either network can show a rewarded ad now.
    [[nodiscard]] static bool IsRewardedAdReady();

    void Awake() override;
};

}  // namespace sr
