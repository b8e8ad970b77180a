// CubeShopBtn and CubeShopMenu: the skin buttons, selecting, buying and the video reward.
#include "shop/cube_shop_menu.h"

#include <algorithm>
#include <string>

#include "level/game_manager.h"
#include "level/preference_codec.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/shop_check.h"
#include "ui/ui_manager.h"

namespace sr {

// ---------------------------------------------------------------------------------------------
// CubeShopBtn

void CubeShopBtn::Choose() {
    if (CubeShopMenu::Instance) CubeShopMenu::Instance->SelectItem(*this);
}

// Unlocking also clears the selection frame, so a caller that wants the button marked must call
// SetSelection afterwards. Locking leaves the frame as it was.
void CubeShopBtn::SetLock(bool IsLocked) {
    Img->sprite = IsLocked ? LockIcon : Icon;
    button->interactable = !IsLocked;
    if (!IsLocked) SetSelection(false);
}

void CubeShopBtn::SetSelection(bool IsSelected) {
    Border->color = IsSelected ? SelectedCol : DeSelectedCol;
}

void CubeShopBtn::Check(const CubeShopBtn& b, ReadContext& ctx) {
    RequireSet(ctx, "Img", b.Img);
    RequireSet(ctx, "Border", b.Border);
    RequireSet(ctx, "button", b.button);
    RequireSet(ctx, "Icon", b.Icon);
    RequireSet(ctx, "LockIcon", b.LockIcon);
    RequireSet(ctx, "MaterialPreset", b.MaterialPreset);
}

// ---------------------------------------------------------------------------------------------
// CubeShopMenu

void CubeShopMenu::Awake() {
    Instance = SelfRefAs<CubeShopMenu>();
    PurchasedIndexes.clear();
    bool damaged = false;
    // Owns searches the list while it is being filled, which is how repeats are caught: saved
    // positions 0, 3, 3, 12 leave 0, 3 and set damaged.
    for (std::int32_t position : PreferenceCodec::GetIntArray(PurchasedKeys, 0, 1)) {
        // Only positions of the shop, each once, are ever saved; others came from a damaged
        // file and are left out.
        if (position < 0 || position >= kPositions || Owns(position)) {
            damaged = true;
            continue;
        }
        PurchasedIndexes.push_back(position);
    }
    if (damaged)
        Log::Error(">>> " + std::string(PurchasedKeys) +
                   " holds positions outside the shop or twice; they are ignored");
    // The locks are derived from the owned list, so this has to follow its rebuilding. The
    // separate SetSelection call matters for locked buttons, whose frame SetLock does not touch.
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        Items[i]->SetLock(!Owns(i));
        Items[i]->SetSelection(false);
    }
    // An absent key reads as 0, the first skin. An out-of-range value is replaced only in memory;
    // the preference keeps it until SelectItem writes a new one.
    int p = Prefs::GetInt(CurrentItemKey, 0);
    if (p < 0 || p >= static_cast<int>(Items.size())) {
        Log::Error(">>> " + std::string(CurrentItemKey) + " = " + std::to_string(p) +
                   " is not a shop position; the first skin is marked");
        p = 0;
    }
    // The frame is set directly instead of through SelectItem, so opening the shop neither writes
    // the preference nor calls the game manager.
    CurrentSelected = Items[p];
    CurrentSelected->SetSelection(true);
}

void CubeShopMenu::Start() {
    GemAmount_txt->text = std::to_string(GemAmount);
}

void CubeShopMenu::SelectItem(CubeShopBtn& Selectedbtn) {
    // Choosing the marked skin again neither reapplies nor saves it.
    if (CurrentSelected.Get() == &Selectedbtn) return;
    if (CurrentSelected) CurrentSelected->SetSelection(false);
    Selectedbtn.SetSelection(true);
    CurrentSelected = Selectedbtn.SelfRefAs<CubeShopBtn>();
    if (GameManager::Instance)
        GameManager::Instance->SetCubeTexture(*Selectedbtn.MaterialPreset, Selectedbtn.TrailCol);
    // What is saved is the position, found by comparing addresses. A button that is not in Items
    // leaves the preference unchanged.
    for (int i = 0; i < static_cast<int>(Items.size()); ++i)
        if (Items[i].Get() == &Selectedbtn) Prefs::SetInt(CurrentItemKey, i);
}

void CubeShopMenu::GemPurchase() {
    // Judged by the positions, so a damaged saved list never takes gems for nothing.
    bool anyLocked = false;
    for (int i = 0; i < kPositions; ++i) anyLocked = anyLocked || !Owns(i);
    if (!anyLocked) return;
    // UseGem comes last because it takes the gems: by now something is known to be locked, and a
    // refusal ends the purchase with nothing unlocked.
    if (!UIManager::Instance || !UIManager::Instance->UseGem(GemAmount)) return;
    UnlockItem();
}

void CubeShopMenu::UnlockItem() {
    std::vector<int> locked;
    for (int i = 0; i < kPositions; ++i)
        if (!Owns(i)) locked.push_back(i);
    if (locked.empty()) return;
    // The draw is an index into locked, not a shop position. With 0, 2 and 5 owned, locked is 1,
    // 3, 4, 6, 7, 8, and a draw of 2 unlocks position 4.
    const int drawn = locked[Random::Range(0, static_cast<int>(locked.size()))];
    // The lock comes off before SelectItem because SetLock(false) clears the frame that SelectItem
    // then sets.
    Items[drawn]->SetLock(false);
    PurchasedIndexes.push_back(drawn);
    SelectItem(*Items[drawn]);
    SavePurchasedItems();
}

void CubeShopMenu::SavePurchasedItems() {
    PreferenceCodec::SetIntArray(
        PurchasedKeys, std::vector<std::int32_t>(PurchasedIndexes.begin(), PurchasedIndexes.end()));
}

void CubeShopMenu::AddPurchase() {
    // The callback captures a Ref and tests it rather than holding a raw this, since the menu may
    // be gone when the video ends.
    QuorvelAdManager::ShowRewardedAd([self = SelfRefAs<CubeShopMenu>()] {
        if (self) self->OnADFinished();
    });
}

void CubeShopMenu::OnADFinished() {
    // Saved at once like the character shop's reward: a watched video is never lost to a quit.
    if (UIManager::Instance) UIManager::Instance->AddGemSaved(1000, false);
}

bool CubeShopMenu::Owns(int position) const {
    return std::find(PurchasedIndexes.begin(), PurchasedIndexes.end(), position) !=
           PurchasedIndexes.end();
}

void CubeShopMenu::Check(const CubeShopMenu& shop, ReadContext& ctx) {
    RequireSet(ctx, "GemAmount_txt", shop.GemAmount_txt);
    RequireAllSet(ctx, "Items", shop.Items);
    // GemPurchase and UnlockItem count to kPositions and index Items with the result, so a shorter
    // list would be read past its end.
    if (static_cast<int>(shop.Items.size()) != kPositions) {
        PathScope scope(ctx, "Items");
        ctx.Fail("the shop has " + std::to_string(kPositions) + " positions, not " +
                 std::to_string(shop.Items.size()));
    }
}

}  // namespace sr
