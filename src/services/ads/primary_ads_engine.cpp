/*
 * Keeps a rewarded ad loaded and pays when it is earned. Once the network's answer to Start sets
 * the flag, Update checks every few seconds and begins a load whenever the state is None. Network
 * events then move the state from Loading to Ready or back to None. The completion callback
 * crosses to the main thread through the queue that Update drains first.
 */
#include "services/ads/primary_ads_engine.h"

#include "platform/log.h"

namespace sr {

// Wraps a handler so that it runs only while the component still exists in memory; the locked
// pointer also keeps it alive until the handler returns. The return type is deduced, so this
// definition must stay above its uses in Start and InitRewarded.
template <class Fn>
auto PrimaryAdsEngine::Guarded(Fn fn) {
    std::weak_ptr<Component> weak = SelfRef().Weak();
    return [weak, fn](auto&&... args) {
        if (std::shared_ptr<Component> self = weak.lock())
            fn(static_cast<PrimaryAdsEngine&>(*self), args...);
    };
}

void PrimaryAdsEngine::Start() {
    GetWorld().DontDestroyOnLoad(Object());
    requestConfiguration.testDeviceIds = testDeviceIds;
    ads::AdNetworks::Primary().SetRequestConfiguration(requestConfiguration);
    Log::Info(">>>>>>>> Primary ads: initialising");
    ads::AdNetworks::Primary().Initialize(
        Guarded([](PrimaryAdsEngine& self, const ads::InitializationStatus&) {
            self.primaryInited.store(true);
            Log::Info(">>>>>>>> Primary ads: initialised");
        }));
}

void PrimaryAdsEngine::Update() {
    mainThread_.Drain();

    // The load scheduler.
    if (!primaryInited.load()) return;
    // The timer starts at 3 seconds, so the first Update after initialisation loads at once. Later
    // checks are at least 3 seconds apart: a load that fails 1 second after a check is retried
    // about 2 seconds later.
    updateTimer += GetWorld().Time().deltaTime;
    if (updateTimer < kTickSeconds) return;
    if (rewardedState.load() == AdsState::None) loadRewardedAd();
    updateTimer = 0.0f;
}

bool PrimaryAdsEngine::showRewardedAd(std::function<void()> callback) {
    if (rewardedState.load() != AdsState::Ready) return false;
    rewardedComlete = std::move(callback);
    rewardedAd->Show();
    return true;
}

void PrimaryAdsEngine::loadRewardedAd() {
    InitRewarded();
    if (rewardedRequest) {
        // Set before LoadAd because the answer comes on another thread: stored afterwards, Loading
        // could overwrite Ready or None, and the scheduler, which acts only on None, would not
        // load again.
        rewardedState.store(AdsState::Loading);
        rewardedAd->LoadAd(*rewardedRequest);
    }
}

void PrimaryAdsEngine::InitRewarded() {
    rewardedAd = ads::AdNetworks::Primary().CreateRewardedAd(rewardedAdId);
    ads::RewardedAdEvents& events = rewardedAd->events;
    events.OnAdLoaded = Guarded([](PrimaryAdsEngine& self) { self.HandleRewardedAdLoaded(); });
    events.OnAdFailedToLoad = Guarded([](PrimaryAdsEngine& self, const ads::AdError& e) {
        self.HandleRewardedAdFailedToLoad(e);
    });
    events.OnAdFailedToShow = Guarded([](PrimaryAdsEngine& self, const ads::AdError& e) {
        self.HandleRewardedAdFailedToShow(e);
    });
    events.OnUserEarnedReward = Guarded([](PrimaryAdsEngine& self, const ads::Reward& reward) {
        self.HandleUserEarnedReward(reward);
    });
    events.OnAdClosed = Guarded([](PrimaryAdsEngine& self) { self.HandleRewardedAdClosed(); });
    rewardedRequest = ads::AdRequest{};
}

void PrimaryAdsEngine::HandleRewardedAdLoaded() {
    rewardedState.store(AdsState::Ready);
}

void PrimaryAdsEngine::HandleRewardedAdFailedToLoad(const ads::AdError& error) {
    rewardedState.store(AdsState::None);
    Log::Error(">>>>>>>> " + error.message);
}

void PrimaryAdsEngine::HandleRewardedAdFailedToShow(const ads::AdError& /*error*/) {
    rewardedState.store(AdsState::None);
}

void PrimaryAdsEngine::HandleUserEarnedReward(const ads::Reward& /*reward*/) {
    rewardedState.store(AdsState::None);
    // The callback changes main-thread state (wallet, panels, scene loads): it runs there. It is
    // taken when it runs, so one showing pays once even if the network repeats the event.
    mainThread_.Enqueue([this] {
        if (std::function<void()> complete = std::exchange(rewardedComlete, {})) complete();
    });
}

void PrimaryAdsEngine::HandleRewardedAdClosed() {
    rewardedState.store(AdsState::None);
}

}  // namespace sr
