// Our two simulated ad networks and the overlay presenter they play ads on. Internal to
// platform/ads; the rest of the engine reaches them through AttachSimulatedAds (platform/ads.h).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/worker_thread.h"

namespace sr::ads {

// Answers from its own thread: set-up, loads and every ad event arrive there.
class SimulatedPrimaryNetwork : public PrimaryAdNetwork,
                                public std::enable_shared_from_this<SimulatedPrimaryNetwork> {
  public:
    SimulatedPrimaryNetwork(SimulatedNetworkSettings settings, int seed,
                            std::weak_ptr<AdPresenter> presenter);

    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

    // --- for the ad objects
    void Post(float delaySeconds, std::function<void()> job) {
        thread_.Post(delaySeconds, std::move(job));
    }
    // Decides a load's fate (network thread); an empty message is a fill.
    std::string DrawLoad();
    [[nodiscard]] const SimulatedNetworkSettings& Settings() const { return settings_; }
    [[nodiscard]] std::shared_ptr<AdPresenter> Presenter() const { return presenter_.lock(); }
    [[nodiscard]] bool TestMode() const;

  private:
    SimulatedNetworkSettings settings_;
    std::weak_ptr<AdPresenter> presenter_;
    mutable std::mutex mutex_;  // guards what follows; loads are drawn on the network thread
    std::mt19937 random_;
    int loads_ = 0;
    RequestConfiguration configuration_;
    WorkerThread thread_;  // last: joined before the rest goes
};

// Loads on its own and reports on the main thread.
class SimulatedFallbackNetwork : public FallbackAdNetwork,
                                 public std::enable_shared_from_this<SimulatedFallbackNetwork> {
  public:
    SimulatedFallbackNetwork(SimulatedNetworkSettings settings, int seed,
                             std::weak_ptr<AdPresenter> presenter);

    void AddListener(FallbackListener* listener) override;
    void RemoveListener(FallbackListener* listener) override;
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId) override;

  private:
    using Clock = std::chrono::steady_clock;
    void Reload() const;

    SimulatedNetworkSettings settings_;
    std::weak_ptr<AdPresenter> presenter_;
    std::vector<FallbackListener*> listeners_;
    bool initialized_ = false;
    bool testMode_ = false;
    bool showing_ = false;
    // Readiness is worked out when asked, so it is kept mutable behind a const query.
    mutable std::mt19937 random_;
    mutable bool filled_ = false;
    mutable Clock::time_point due_{};
};

}  // namespace sr::ads
