#include "platform/ads/ad_overlay.h"

#include <algorithm>
#include <utility>

namespace sr::ads {

namespace {
// A headless viewer who closes early does so this far in.
constexpr float kEarlyCloseSeconds = 1.0f;
}  // namespace

void AdOverlay::Awake() {
    savedTimeScale_ = GetWorld().Time().timeScale;
    GetWorld().SetTimeScale(0.0f);
}

void AdOverlay::Update() {
    elapsed_ += GetWorld().Time().unscaledDeltaTime;
    switch (viewer) {
        case AdViewer::WatchThrough:
            if (SecondsLeft() <= 0.0f) Close();
            break;
        case AdViewer::CloseEarly:
            if (elapsed_ >= std::min(kEarlyCloseSeconds, card.seconds * 0.5f)) Close();
            break;
        case AdViewer::Player:
            if (GetWorld().Input().KeyPressed("escape")) Close();
            break;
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
    SceneObject& object = world_.CreateObject("Ad Overlay");
    world_.DontDestroyOnLoad(object);
    AdOverlay* overlay = object.AddComponent<AdOverlay>();
    overlay->card = card;
    overlay->viewer = viewer_;
    overlay->done = std::move(done);
    current_ = overlay->SelfRefAs<AdOverlay>();
}

}  // namespace sr::ads
