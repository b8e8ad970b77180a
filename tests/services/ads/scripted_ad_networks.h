// Scriptable doubles of the two ad networks. The primary one raises its events on a thread of
// its own, as the real network does, and waits for that thread, so tests stay deterministic.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.h"

namespace sr::test {

// Nothing here moves by itself: Initialize, LoadAd and Show only record, and a test then calls an
// event method to play the network's answer. Those methods act on the newest ad; an event for an
// older one has to be raised through `ads`.
class ScriptedPrimaryNetwork : public ads::PrimaryAdNetwork {
  public:
    class Ad : public ads::RewardedAd {
      public:
        void LoadAd(const ads::AdRequest&) override { ++loads; }
        void Show() override { ++shows; }
        int loads = 0;
        int shows = 0;
    };

    void SetRequestConfiguration(const ads::RequestConfiguration& c) override { config = c; }
    // Only stored. FinishInitialising runs it later, so Initialize must have come first: calling
    // an empty std::function throws, and on the event thread that would end the process.
    void Initialize(std::function<void(const ads::InitializationStatus&)> done) override {
        onInitialized = std::move(done);
    }
    // The pointer kept in `ads` holds the ad alive whatever the caller does with its own, so tests
    // can raise late events on it.
    std::shared_ptr<ads::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override {
        adUnitIds.push_back(adUnitId);
        ads.push_back(std::make_shared<Ad>());
        return ads.back();
    }

    // Runs `event` on another thread and waits for it.
    static void OnNetworkThread(const std::function<void()>& event) { std::thread(event).join(); }

    void FinishInitialising() {
        OnNetworkThread([this] { onInitialized(ads::InitializationStatus{true}); });
    }
    // Needs at least one created ad, since back() on an empty vector is undefined.
    [[nodiscard]] Ad& Latest() const { return *ads.back(); }
    void Loaded() {
        OnNetworkThread([this] { Latest().events.OnAdLoaded(); });
    }
    void FailedToLoad(const std::string& message) {
        OnNetworkThread([this, message] { Latest().events.OnAdFailedToLoad({message}); });
    }
    void FailedToShow() {
        OnNetworkThread([this] { Latest().events.OnAdFailedToShow({"cannot show"}); });
    }
    // Raises the reward alone. The close is a separate call, so a test chooses whether and when it
    // follows.
    void EarnedReward() {
        OnNetworkThread([this] { Latest().events.OnUserEarnedReward({"coins", 1.0}); });
    }
    void Closed() {
        OnNetworkThread([this] { Latest().events.OnAdClosed(); });
    }

    ads::RequestConfiguration config;
    std::function<void(const ads::InitializationStatus&)> onInitialized;
    std::vector<std::string> adUnitIds;
    std::vector<std::shared_ptr<Ad>> ads;
};

class ScriptedFallbackNetwork : public ads::FallbackAdNetwork {
  public:
    void AddListener(ads::FallbackListener* l) override { listeners.push_back(l); }
    void RemoveListener(ads::FallbackListener* l) override { std::erase(listeners, l); }
    void Initialize(const std::string& id, bool test) override {
        gameId = id;
        testMode = test;
    }
    // With the default placement, setting `ready` makes "rewardedVideo" ready while "interstitial"
    // still gives false.
    bool IsReady(const std::string& placementId) const override {
        return ready && placementId == readyPlacement;
    }
    void Show(const std::string& placementId) override { shown.push_back(placementId); }

    // Runs on the caller's thread, unlike the primary's events. It checks neither `ready` nor
    // `shown`, so a finish can be reported for a placement that was not shown. The loop walks a
    // copy because a listener that removes itself in the callback would otherwise invalidate the
    // iteration.
    void Finish(const std::string& placementId, ads::ShowResult result) {
        for (ads::FallbackListener* l : std::vector(listeners))
            l->OnFallbackAdsDidFinish(placementId, result);
    }

    std::vector<ads::FallbackListener*> listeners;
    std::string gameId;
    bool testMode = false;
    bool ready = false;
    std::string readyPlacement = "rewardedVideo";
    std::vector<std::string> shown;
};

}  // namespace sr::test
