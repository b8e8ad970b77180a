// The upgrade panels: refresh, buying with gems or a video, and what a level does.
#include "shop/cube_upgrade.h"

#include <string>

#include "platform/prefs.h"
#include "run/player_controller.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/shop_check.h"
#include "ui/ui_manager.h"

namespace sr {

// Keeps an upgrade's level in the preferences and shows it on a panel. UpgradePanel does the
// shared work and asks its subclass for the key, whether a next level is offered and what else a
// level does. Buying with gems and watching a video both end in Upgrade, which stores the new
// level, refreshes the panel and then calls Upgraded.
void UpgradePanel::UpdateUpgradeBtn() {
    if (!Prefs::HasKey(Key())) Prefs::SetInt(Key(), 0);
    const int L = Prefs::GetInt(Key(), 0);
    // Must be set before NextLevelOffered is asked, because GemUpgrade's answer depends on it.
    CurrentLevel = L;
    CurrentLevel_txt->text = "x " + std::to_string(L + 1);
    if (NextLevelOffered()) {
        const int price = UpgradeCost[L];
        // Judged against the saved wallet, which may lag behind the shown one.
        const bool affordable = UIManager::GemNum() >= price;
        GemBtn->SetActive(affordable);
        AdBtn->SetActive(!affordable);
        GemNum->text = std::to_string(price);
    } else {
        GemNum->text = "Max";
        GemBtn->SetActive(true);
        AdBtn->SetActive(false);
    }
}

void UpgradePanel::BuyWithGems() {
    if (!NextLevelOffered()) return;
    if (!UIManager::Instance || !UIManager::Instance->UseGem(UpgradeCost[CurrentLevel])) return;
    Upgrade();
}

void UpgradePanel::Upgrade() {
    CurrentLevel = CurrentLevel + 1;
    // Stored before the refresh, since UpdateUpgradeBtn reads the level back from the preferences.
    Prefs::SetInt(Key(), CurrentLevel);
    UpdateUpgradeBtn();
    Upgraded();
}

void UpgradePanel::Check(const UpgradePanel& panel, ReadContext& ctx) {
    RequireSet(ctx, "GemNum", panel.GemNum);
    RequireSet(ctx, "CurrentLevel_txt", panel.CurrentLevel_txt);
    RequireSet(ctx, "AdBtn", panel.AdBtn);
    RequireSet(ctx, "GemBtn", panel.GemBtn);
    PathScope scope(ctx, "UpgradeCost");
    // Zero passes, so a level may be free.
    for (std::size_t i = 0; i < panel.UpgradeCost.size(); ++i)
        if (panel.UpgradeCost[i] < 0) {
            PathScope entry(ctx, i);
            ctx.Fail("a price cannot be negative");
        }
}

// --- the box upgrade

int CubeUpgrade::currentLevel() {
    return Prefs::GetInt(CurrentUpgradeKey, 0) + 1;
}

bool CubeUpgrade::NextLevelOffered() const {
    // With three costs this holds at stored levels 0 and 1 only: level 2 gives 3 < 3, which is
    // false.
    return currentLevel() < static_cast<int>(UpgradeCost.size());
}

void CubeUpgrade::AdUpgrade() {
    QuorvelAdManager::ShowRewardedAd([self = SelfRefAs<CubeUpgrade>()] {
        if (self) self->OnAdFinish();
    });
}

void CubeUpgrade::Upgraded() {
    // With no controller present no box is added now, but the stored level still counts when
    // currentLevel is next read.
    if (PlayerController::Instance) PlayerController::Instance->AddOne();
}

// --- the gem upgrade

int GemUpgrade::GemMultiplier() {
    return Prefs::GetInt(CurrentUpgradeKey, 0) + 1;
}

bool GemUpgrade::NextLevelOffered() const {
    // With three costs this holds at levels 0, 1 and 2, so the last price is charged too.
    return CurrentLevel < static_cast<int>(UpgradeCost.size());
}

void GemUpgrade::AdUpgradeType() {
    QuorvelAdManager::ShowRewardedAd([self = SelfRefAs<GemUpgrade>()] {
        if (self) self->OnADFinished();
    });
}

}  // namespace sr
