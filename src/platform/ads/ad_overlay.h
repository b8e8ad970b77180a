// The full-screen ad overlay: a card for the game with a countdown and a close control, over
// everything else, while the game stands still (time scale 0). Closing before the countdown
// ends is closing early; after it, the ad has been watched through. Internal to platform/ads.
#pragma once

#include <functional>
#include <memory>

#include "platform/ads.h"
#include "platform/scene.h"

namespace sr::ads {

class AdOverlay : public Component {
  public:
    AdCard card;
    AdViewer viewer = AdViewer::Player;
    std::function<void(AdOutcome)> done;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The close control: watched through once the countdown is over, closed early before.
    void Close();
    [[nodiscard]] float SecondsLeft() const;
    [[nodiscard]] float Elapsed() const { return elapsed_; }

  private:
    void Finish(AdOutcome outcome);
    float elapsed_ = 0.0f;
    float savedTimeScale_ = 1.0f;
};

// Shows each ad on a fresh overlay object in `world` that survives scene loads.
class AdOverlayPresenter : public AdPresenter {
  public:
    AdOverlayPresenter(World& world, AdViewer viewer) : world_(world), viewer_(viewer) {}
    void Present(const AdCard& card, std::function<void(AdOutcome)> done) override;
    [[nodiscard]] bool Showing() const override { return static_cast<bool>(current_); }

  private:
    World& world_;
    AdViewer viewer_;
    Ref<AdOverlay> current_;
};

}  // namespace sr::ads
