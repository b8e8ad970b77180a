/*
 * Plays one ad as a full-screen card and reports how it ended. The presenter creates an overlay,
 * fills in its card, viewer and callback, and from then on the overlay's own updates count
 * unscaled time. A key press, a headless viewer or the card's close operation ends in Finish,
 * which hands the outcome to the callback once. The time scale is saved on waking and put back
 * there.
 */
#include "platform/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/log.h"

namespace sr::ads {

namespace {
// A headless viewer who closes early does so this far in.
constexpr float kEarlyCloseSeconds = 1.0f;
}  // namespace

void AdOverlay::Awake() {
    savedTimeScale_ = GetWorld().Time().timeScale;
    GetWorld().SetTimeScale(0.0f);
}

// Time is counted unscaled because Awake has set the time scale to 0.
void AdOverlay::Update() {
    elapsed_ += GetWorld().Time().unscaledDeltaTime;
    Show();
    switch (viewer) {
        case AdViewer::WatchThrough:
            if (SecondsLeft() <= 0.0f) Close();
            break;
        case AdViewer::CloseEarly:
            // The lesser of the two keeps this before the end of even a short ad: 5 seconds closes
            // at 1, 1.2 seconds at 0.6.
            if (elapsed_ >= std::min(kEarlyCloseSeconds, card.seconds * 0.5f)) Close();
            break;
        case AdViewer::Player:
            if (GetWorld().Input().KeyPressed("escape")) Close();
            break;
    }
}

void AdOverlay::Show() {
    if (Text* t = Headline.Get()) t->text = card.headline;
    if (Text* t = Network.Get()) t->text = card.network;
    float left = SecondsLeft();
    // Rounded up, so 2.1 seconds left reads 3 and the count never shows 0.
    if (Text* t = Countdown.Get())
        t->text = left > 0.0f ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left)))
                              : "Reward earned!";
    if (Text* t = CloseLabel.Get()) t->text = left > 0.0f ? "X" : "OK";
    if (Button* b = CloseButton.Get()) b->interactable = elapsed_ >= closeGuard;
    if (Transform* c = Card.Get()) {
        float breathe = left > 0.0f ? 1.0f + 0.03f * std::sin(elapsed_ * 4.0f) : 1.0f;
        c->SetLocalScale(Vector3(breathe, breathe, 1.0f));
    }
}

void AdOverlay::OnDestroy() {
    // Taken away without a close (the world is going): the ad was not watched.
    Finish(AdOutcome::ClosedEarly);
}

void AdOverlay::Close() {
    Finish(SecondsLeft() <= 0.0f ? AdOutcome::WatchedThrough : AdOutcome::ClosedEarly);
}

float AdOverlay::SecondsLeft() const {
    return std::max(card.seconds - elapsed_, 0.0f);
}

void AdOverlay::Finish(AdOutcome outcome) {
    // Emptied before anything else, so the OnDestroy that follows Destroy finds no callback and
    // returns.
    std::function<void(AdOutcome)> report = std::exchange(done, {});
    if (!report) return;
    GetWorld().SetTimeScale(savedTimeScale_);
    if (!IsDestroyed()) GetWorld().Destroy(Object());
    report(outcome);
}

void AdOverlayPresenter::Present(const AdCard& card, std::function<void(AdOutcome)> done) {
    if (Showing()) {
        done(AdOutcome::ClosedEarly);
        return;
    }
    AdOverlay* overlay = nullptr;
    if (!overlayTemplate_.empty()) {
        try {
            auto tmpl = AssetDatabase::Get().Load<Template>(overlayTemplate_);
            if (SceneObject* root = world_.Instantiate(*tmpl))
                overlay = root->GetComponent<AdOverlay>();
            if (!overlay) Log::Error(overlayTemplate_ + ": the root has no AdOverlay");
        } catch (const ContentError& e) {
            Log::Error(std::string("ad overlay: ") + e.what());
        }
    }
    if (!overlay) overlay = world_.CreateObject("Ad Overlay").AddComponent<AdOverlay>();
    // A scene load would otherwise destroy the overlay and report the ad as closed early.
    world_.DontDestroyOnLoad(overlay->Object());
    overlay->card = card;
    overlay->viewer = viewer_;
    overlay->done = std::move(done);
    current_ = overlay->SelfRefAs<AdOverlay>();
    overlay->Show();
}

}  // namespace sr::ads
