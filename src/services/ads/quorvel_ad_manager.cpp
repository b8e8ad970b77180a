/*
 * Routes a static request for a rewarded ad to the live front object, then to the primary engine
 * and, if that one starts nothing, to the fallback engine. Awake must have run first, since it
 * publishes the front and marks it initialised; otherwise a request is logged and dropped.
 */
#include "services/ads/quorvel_ad_manager.h"

#include "platform/log.h"

namespace sr {

namespace {

// An empty reference, a destroyed component and a component on a destroyed object all count as
// absent.
template <class T>
T* Live(const Ref<T>& ref) {
    T* target = ref.Get();
    if (!target || target->IsDestroyed() || target->Object().IsDestroyed()) return nullptr;
    return target;
}

void ShowAdNotReadyToast() {
    if (QuorvelAdManager::AdNotReadyNotice)
        QuorvelAdManager::AdNotReadyNotice();
    else
        Log::Info(">>> Toast adNotReady");  // no interface to tell the player through
}

}  // namespace

void QuorvelAdManager::Awake() {
    initialized = false;
    Instance = SelfRefAs<QuorvelAdManager>();
    GetWorld().DontDestroyOnLoad(Object());
    initialized = true;
}

bool QuorvelAdManager::IsRewardedAdReady() {
    QuorvelAdManager* front = Live(Instance);
    if (!front) return false;
    if (PrimaryAdsEngine* primary = Live(front->primaryAdsEngine);
        primary && primary->rewardedState.load() == AdsState::Ready)
        return true;
    FallbackAdsEngine* fallback = Live(front->fallbackAdsEngine);
    return fallback && fallback->IsRewardedAdReady();
}

void QuorvelAdManager::ShowRewardedAd(std::function<void()> OnComplete) {
    QuorvelAdManager* front = Live(Instance);
    if (!front || !front->initialized) {
        Log::Error("Quorvel not initialized!");
        return;
    }
    if (!IsRewardedAdReady()) ShowAdNotReadyToast();
    // The callback is passed as a copy here, because the fallback below still needs it if the
    // primary refuses.
    if (PrimaryAdsEngine* primary = Live(front->primaryAdsEngine);
        primary && primary->showRewardedAd(OnComplete))
        return;
    if (FallbackAdsEngine* fallback = Live(front->fallbackAdsEngine))
        fallback->showRewardedAd(std::move(OnComplete));
}

}  // namespace sr
