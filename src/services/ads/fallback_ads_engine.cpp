/*
 * Runs one rewarded placement of the fallback network from start-up to payout. Start registers the
 * component as a listener before initialising, so no early report is missed. showRewardedAd parks
 * the caller's callback, and the finish event takes it out and runs it.
 */
#include "services/ads/fallback_ads_engine.h"

namespace sr {

void FallbackAdsEngine::Start() {
    GetWorld().DontDestroyOnLoad(Object());
    ads::AdNetworks::Fallback().AddListener(this);
    listening_ = true;
    ads::AdNetworks::Fallback().Initialize(gameId, testMode);
}

void FallbackAdsEngine::OnDestroy() {
    if (listening_) ads::AdNetworks::Fallback().RemoveListener(this);
    listening_ = false;
}

bool FallbackAdsEngine::IsRewardedAdReady() const {
    return ads::AdNetworks::Fallback().IsReady(rewardedAdId);
}

bool FallbackAdsEngine::showRewardedAd(std::function<void()> callback) {
    if (!ads::AdNetworks::Fallback().IsReady(rewardedAdId)) return false;
    // Stored before Show, so it is in place when the finish event comes; a refused call leaves the
    // earlier callback untouched.
    rewardedComlete = std::move(callback);
    ads::AdNetworks::Fallback().Show(rewardedAdId);
    return true;
}

void FallbackAdsEngine::OnFallbackAdsReady(const std::string& /*placementId*/) {}
void FallbackAdsEngine::OnFallbackAdsError(const std::string& /*message*/) {}
void FallbackAdsEngine::OnFallbackAdsDidStart(const std::string& /*placementId*/) {}

void FallbackAdsEngine::OnFallbackAdsDidFinish(const std::string& placementId,
                                               ads::ShowResult result) {
    if (result != ads::ShowResult::Finished || placementId != rewardedAdId) return;
    // Taken when it runs, so one showing pays once.
    if (std::function<void()> complete = std::exchange(rewardedComlete, {})) complete();
}

}  // namespace sr
