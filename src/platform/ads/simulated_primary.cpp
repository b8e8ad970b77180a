// The simulated primary network: set-up, loads and ad events come from its own thread, the way
// a real network's callbacks arrive outside the game's main loop.
#include <atomic>

#include "platform/ads/simulated_networks.h"

namespace sr::ads {

namespace {

// LoadAd and Show are called on the main thread, while events are raised from jobs posted to the
// network's thread. Each job holds a shared pointer to the ad, so the ad outlives its pending
// events even if the caller lets go of it. For that the object must be owned by a shared_ptr.
class SimulatedRewardedAd : public RewardedAd,
                            public std::enable_shared_from_this<SimulatedRewardedAd> {
  public:
    SimulatedRewardedAd(std::weak_ptr<SimulatedPrimaryNetwork> network, std::string adUnitId)
        : network_(std::move(network)), adUnitId_(std::move(adUnitId)) {}

    void LoadAd(const AdRequest&) override {
        std::shared_ptr<SimulatedPrimaryNetwork> network = network_.lock();
        if (!network) return;
        // The job sits in the network's own queue, so a strong pointer there would let the network
        // keep itself alive. If the network has gone by the time the job runs, no event is raised.
        std::weak_ptr<SimulatedPrimaryNetwork> weakNetwork = network;
        network->Post(network->Settings().loadSeconds, [self = shared_from_this(), weakNetwork] {
            std::shared_ptr<SimulatedPrimaryNetwork> net = weakNetwork.lock();
            if (!net) return;
            // An empty unit id fails before DrawLoad, so it uses up neither a scripted failure nor
            // a random draw.
            std::string failure = self->adUnitId_.empty() ? "Invalid ad unit id" : net->DrawLoad();
            if (failure.empty()) {
                // Set before the event, so a Show prompted by OnAdLoaded already finds the ad
                // loaded.
                self->loaded_.store(true);
                if (self->events.OnAdLoaded) self->events.OnAdLoaded();
            } else if (self->events.OnAdFailedToLoad) {
                self->events.OnAdFailedToLoad(AdError{failure});
            }
        });
    }

    void Show() override {
        std::shared_ptr<SimulatedPrimaryNetwork> network = network_.lock();
        if (!network) return;
        std::shared_ptr<AdPresenter> presenter = network->Presenter();
        // The first reason that applies wins. The null test on the presenter has to come before
        // the call to Showing.
        const char* failure = !loaded_.load()        ? "The ad has not loaded"
                              : shown_.load()        ? "The ad has already been shown"
                              : !presenter           ? "Nothing to show the ad on"
                              : presenter->Showing() ? "Another ad is on screen"
                                                     : nullptr;
        if (failure) {
            // Refusals are posted too, so the handler runs on the network's thread like the other
            // events and not inside Show.
            network->Post(0.0f, [self = shared_from_this(), message = std::string(failure)] {
                if (self->events.OnAdFailedToShow) self->events.OnAdFailedToShow(AdError{message});
            });
            return;
        }
        // Stays set for good: an ad object plays once, and another showing needs a new object and
        // a new load.
        shown_.store(true);
        AdCard card{network->TestMode() ? "Test ad" : "Primary network",
                    network->Settings().headline, network->Settings().adSeconds};
        std::weak_ptr<SimulatedPrimaryNetwork> weakNetwork = network;
        // The presenter reports on the main thread; the job posted from here carries the outcome
        // over to the network's thread.
        presenter->Present(card, [self = shared_from_this(), weakNetwork](AdOutcome outcome) {
            std::shared_ptr<SimulatedPrimaryNetwork> net = weakNetwork.lock();
            if (!net) return;
            net->Post(0.0f, [self, outcome] {
                // The reward comes before the close, so a close handler can already know whether
                // one was earned. An ad closed early raises OnAdClosed alone.
                if (outcome == AdOutcome::WatchedThrough && self->events.OnUserEarnedReward)
                    self->events.OnUserEarnedReward(Reward{"reward", 1.0});
                if (self->events.OnAdClosed) self->events.OnAdClosed();
            });
        });
    }

  private:
    std::weak_ptr<SimulatedPrimaryNetwork> network_;
    std::string adUnitId_;
    // Written on the network's thread and read by Show on the main thread, hence atomic.
    std::atomic<bool> loaded_{false};
    std::atomic<bool> shown_{false};
};

}  // namespace

SimulatedPrimaryNetwork::SimulatedPrimaryNetwork(SimulatedNetworkSettings settings, int seed,
                                                 std::weak_ptr<AdPresenter> presenter)
    : settings_(std::move(settings)), presenter_(std::move(presenter)), random_(seed) {}

void SimulatedPrimaryNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    configuration_ = configuration;
}

// One test device id is enough to label the cards "Test ad". The lock pairs with the one in
// SetRequestConfiguration.
bool SimulatedPrimaryNetwork::TestMode() const {
    std::lock_guard lock(mutex_);
    return !configuration_.testDeviceIds.empty();
}

// Each call posts its own completion after initSeconds, with ready set to true. Loads do not wait
// for it: LoadAd works without checking that set-up has finished.
void SimulatedPrimaryNetwork::Initialize(
    std::function<void(const InitializationStatus&)> onComplete) {
    Post(settings_.initSeconds, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete(InitializationStatus{true});
    });
}

// The ad holds the network weakly, so a kept ad does not prolong the network's life; once the
// network is gone, LoadAd and Show return without an event.
std::shared_ptr<RewardedAd> SimulatedPrimaryNetwork::CreateRewardedAd(const std::string& adUnitId) {
    return std::make_shared<SimulatedRewardedAd>(weak_from_this(), adUnitId);
}

std::string SimulatedPrimaryNetwork::DrawLoad() {
    std::lock_guard lock(mutex_);
    // With failFirstLoads at 2, loads 1 and 2 fail here and load 3 is the first to be drawn. The
    // count covers the whole network, not one ad unit, and scripted failures take nothing from the
    // generator.
    if (++loads_ <= settings_.failFirstLoads) return "Network error: the ad server did not answer";
    // At a fillRate of 0.8 a draw of 0.79 fills and 0.8 does not; at 0 nothing fills, since even a
    // draw of 0 is refused.
    if (std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) >= settings_.fillRate)
        return "No fill";
    return {};
}

}  // namespace sr::ads
