// The full-screen ad overlay: a card for the game with a countdown and a close control, over
// everything else, while the game stands still (time scale 0). Closing before the countdown
// ends is closing early; after it, the ad has been watched through. Internal to platform/ads.
#pragma once

#include <functional>
#include <memory>

#include "platform/ads.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace sr::ads {

class AdOverlay : public Component {
  public:
    AdCard card;
    AdViewer viewer = AdViewer::Player;
    std::function<void(AdOutcome)> done;

    // The card's parts, from the overlay template (all optional: a bare overlay draws nothing).
    Ref<Transform> Card;   // breathes while the countdown runs
    Ref<Text> Headline;    // the ad's line
    Ref<Text> Network;     // which network serves it
    Ref<Text> Countdown;   // "Reward in 3", then "Reward earned!"
    Ref<Text> CloseLabel;  // a cross, and a tick once the reward is earned
    Ref<Button> CloseButton;
    // Seconds after the card appears before its close control takes a tap: the card opens
    // under a finger that may be on its way to a control of the screen below (a panel's close
    // button where the card's own sits), and that tap must not throw the ad away.
    float closeGuard = 0.0f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The close control: watched through once the countdown is over, closed early before.
    void Close();
    [[nodiscard]] float SecondsLeft() const;
    [[nodiscard]] float Elapsed() const { return elapsed_; }
    // Puts the card's texts and breathing in step with the countdown.
    void Show();

  private:
    void Finish(AdOutcome outcome);
    float elapsed_ = 0.0f;
    float savedTimeScale_ = 1.0f;
};

// Shows each ad on a fresh overlay object in `world` that survives scene loads.
class AdOverlayPresenter : public AdPresenter {
  public:
    // `overlayTemplate`: the card's template under content/ (empty: an overlay without visuals).
    AdOverlayPresenter(World& world, AdViewer viewer, std::string overlayTemplate)
        : world_(world), viewer_(viewer), overlayTemplate_(std::move(overlayTemplate)) {}
    void Present(const AdCard& card, std::function<void(AdOutcome)> done) override;
    [[nodiscard]] bool Showing() const override { return static_cast<bool>(current_); }

  private:
    World& world_;
    AdViewer viewer_;
    std::string overlayTemplate_;
    Ref<AdOverlay> current_;
};

}  // namespace sr::ads
