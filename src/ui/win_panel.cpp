/*
 * Turns a won run's gem total into flying gems and switches the panel's buttons to suit the level.
 * Init stores the total that PopGems later splits, so it has to come before the first burst.
 * OnFade plays the opening clip itself or, when the rating prompt is due, leaves that to
 * OnRateFinished. The callbacks given to the prompt, the ad and the gems hold a Ref and resolve it
 * when they run, since the panel or the wallet may be gone by then.
 */
#include "ui/win_panel.h"

#include <cmath>

#include "level/game_manager.h"
#include "platform/random.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/character_render_pack.h"
#include "ui/rate_us.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {
int CurrentLevel() {
    // With no game manager the level counts as 1, which is not a prize level, so the ordinary
    // buttons show.
    return GameManager::Instance ? GameManager::Instance->CurrentLevelIndex : 1;
}
}  // namespace

void WinPanel::Awake() {
    if (auto* own = GetComponent<Animation>()) Anim = own->SelfRefAs<Animation>();
}

// Shown: the controls this level offers, then the fade-in.
void WinPanel::OnEnable() {
    const bool prize = IsPrizeLevel(CurrentLevel());
    if (PrizeBtn) PrizeBtn->SetActive(prize);
    if (DoubleRewardBtn) DoubleRewardBtn->SetActive(!prize);
    if (NextBtn) NextBtn->SetActive(!prize);
    if (Anim) Anim->Play("WinPanel_FadeIn");
}

void WinPanel::Start() {
    Ref<WinPanel> self = SelfRefAs<WinPanel>();
    if (_RateUs)
        _RateUs->CloseCallBack = [self] {
            if (WinPanel* panel = self.Get()) panel->OnRateFinished();
        };
}

void WinPanel::Init(int RoundGems, int Multiplier) {
    TotalgemCount = RoundGems * Multiplier;
    if (CollectedGemNum_txt) CollectedGemNum_txt->text = std::to_string(TotalgemCount);
    if (Multiplier_txt) Multiplier_txt->text = std::to_string(Multiplier) + " X";
}

void WinPanel::OnFade() {
    // When the rating prompt is due it shows now, and closing it calls OnRateFinished.
    if (!_RateUs || !_RateUs->RateUs_IsRateTime(CurrentLevel())) {
        if (Anim) Anim->Play("WinPanel_Open");
    }
}

void WinPanel::OnRateFinished() {
    if (Anim) Anim->Play("WinPanel_Open");
}

void WinPanel::PopGems() {
    UIManager* ui = UIManager::Instance.Get();
    if (!ui) return;
    // 1.
    const int n = Random::Range(8, 12);
    // 2.
    const Vector3 End = ui->GemCollectPoint();
    const Vector3 Start = GemPopPoint ? GemPopPoint->LocalPosition() : Vector3(0.0f);
    // 3.
    int remaining = TotalgemCount;
    // Without this return a zero total would still be below n and send out one gem worth nothing.
    if (remaining == 0) return;
    // 4.
    const int count = remaining < n ? 1 : n;
    // Integer division leaves a rest for the last gem: 50 gems with n = 8 give seven gems of 6 and
    // a last one of 8. A total of 5 is below n, so one gem carries it all.
    const int per = remaining / count;
    // 5. Whole degrees, from n even for a single gem.
    const int step = 360 / n;
    Ref<UIManager> wallet = ui->SelfRefAs<UIManager>();
    for (int i = 0; i < count; ++i) {
        // 6.1
        const float jitter = 0.2f * static_cast<float>(step);
        // With n = 8 the step is 45 degrees and the jitter at most 9 either way, so neighbouring
        // gems stay at least 27 degrees apart.
        const float angle = static_cast<float>(step * i) + Random::Range(-jitter, jitter);
        // 6.2 Up turned counter-clockwise on the screen: 0 degrees up, 90 left.
        const float radians = angle * 3.14159265358979f / 180.0f;
        const Vector3 dir(-std::sin(radians), std::cos(radians), 0.0f);
        // 6.3
        const Vector3 offset = dir * (GemExplosionRadious * Random::Range(0.8f, 1.0f));
        // 6.4 The last gem carries all that remains.
        const int amount = i == count - 1 ? remaining : per;
        // 6.5
        const float extra = Random::Range(-0.1f, 0.1f);
        // 6.6 The control point is the offset itself, from the root's origin.
        Gem_UI::Create(
            GemTemplate, Start, offset, End, amount,
            [wallet](int a, bool addToRound) {
                if (UIManager* u = wallet.Get()) u->AddGem(a, addToRound);
            },
            extra);
        // 6.7
        remaining -= amount;
    }
}

void WinPanel::PlayConfetti() {
    if (RenderPack::Instance) RenderPack::Instance->PlayConfetti();
}

void WinPanel::DoubleReward() {
    Ref<WinPanel> self = SelfRefAs<WinPanel>();
    QuorvelAdManager::ShowRewardedAd([self] {
        if (WinPanel* panel = self.Get()) panel->OnADFinish();
    });
}

void WinPanel::OnADFinish() {
    if (DoubleRewardBtn) DoubleRewardBtn->SetActive(false);
    // PopGems counts down a local copy, so TotalgemCount is still whole and the second burst pays
    // the full sum again.
    PopGems();
}

}  // namespace sr
