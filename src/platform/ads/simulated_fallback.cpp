// The simulated fallback network: it loads on its own, one ad at a time, and reports on the main
// thread. A load takes loadSeconds of wall-clock time and fills at the fill rate; an empty load
// tries again after another loadSeconds.
#include <algorithm>

#include "platform/ads/simulated_networks.h"

namespace sr::ads {

SimulatedFallbackNetwork::SimulatedFallbackNetwork(SimulatedNetworkSettings settings, int seed,
                                                   std::weak_ptr<AdPresenter> presenter)
    : settings_(std::move(settings)), presenter_(std::move(presenter)), random_(seed) {}

void SimulatedFallbackNetwork::AddListener(FallbackListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SimulatedFallbackNetwork::RemoveListener(FallbackListener* listener) {
    std::erase(listeners_, listener);
}

void SimulatedFallbackNetwork::Initialize(const std::string& /*gameId*/, bool testMode) {
    testMode_ = testMode;
    if (initialized_) return;
    initialized_ = true;
    Reload();
}

void SimulatedFallbackNetwork::Reload() const {
    due_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<float>(std::max(settings_.loadSeconds, 0.0f)));
    filled_ = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < settings_.fillRate;
}

bool SimulatedFallbackNetwork::IsReady(const std::string& placementId) const {
    if (!initialized_ || showing_ || placementId.empty()) return false;
    if (Clock::now() < due_) return false;
    if (!filled_) Reload();  // an empty load: try again
    return filled_ && Clock::now() >= due_;
}

void SimulatedFallbackNetwork::Show(const std::string& placementId) {
    std::shared_ptr<AdPresenter> presenter = presenter_.lock();
    std::vector<FallbackListener*> listeners = listeners_;
    if (!IsReady(placementId) || !presenter || presenter->Showing()) {
        for (FallbackListener* l : listeners) l->OnFallbackAdsError("not ready: " + placementId);
        for (FallbackListener* l : listeners)
            l->OnFallbackAdsDidFinish(placementId, ShowResult::Failed);
        return;
    }
    showing_ = true;
    for (FallbackListener* l : listeners) l->OnFallbackAdsDidStart(placementId);
    AdCard card{testMode_ ? "Test ad" : "Fallback network", settings_.headline,
                settings_.adSeconds};
    presenter->Present(card, [weak = weak_from_this(), placementId](AdOutcome outcome) {
        std::shared_ptr<SimulatedFallbackNetwork> self = weak.lock();
        if (!self) return;
        self->showing_ = false;
        self->Reload();
        ShowResult result =
            outcome == AdOutcome::WatchedThrough ? ShowResult::Finished : ShowResult::Skipped;
        // A listener that leaves while another is told is not told.
        for (FallbackListener* l : std::vector(self->listeners_))
            if (std::find(self->listeners_.begin(), self->listeners_.end(), l) !=
                self->listeners_.end())
                l->OnFallbackAdsDidFinish(placementId, result);
    });
}

}  // namespace sr::ads
