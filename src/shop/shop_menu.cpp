// ShopMenu: building the shop from saved progress, selecting, buying and the video reward.
#include "shop/shop_menu.h"

#include <algorithm>
#include <string>

#include "level/preference_codec.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/character_render_pack.h"
#include "shop/characters_data.h"
#include "shop/shop_btn.h"
#include "shop/shop_check.h"
#include "ui/ui_manager.h"

namespace sr {

// Runs the character shop from two saved values, the owned positions and the selected one. Awake
// reads both, sets up the buttons and dresses the run's character and the preview. After that,
// clicks and purchases go through SelectItem, which moves the frame, applies the mesh and saves
// the position. A gem purchase runs from GemPurchase through UnlockItem to PurchaseIndex, which
// records the new position as owned. Check demands that button i shows character i, so a position
// also serves as a character index.
void ShopMenu::Awake() {
    Instance = SelfRefAs<ShopMenu>();
    InitPurchasedList();
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        ShopBtn& button = *Items[i];
        // The icon has to be in place before SetLock, which puts it in the image of an owned
        // button.
        button.SetIcon(Characters->GetIcon(button.TargetIndex));
        button.SetLock(!Owns(i));
        button.SetSelection(false);
    }
    CurrentSelected = Items[SavedPosition()];
    // Apply is called directly rather than through SelectItem, so building the shop writes nothing
    // to the preferences.
    Apply(*CurrentSelected, true);
    CurrentSelected->SetSelection(true);
}

void ShopMenu::OnEnable() {
    UpdateShopBtn();
}

void ShopMenu::UpdateShopBtn() {
    // This only picks the button's picture. Whether a purchase goes through is decided in
    // GemPurchase, which makes its own tests and charges GemAmount.
    const bool available = UIManager::Instance &&
                           UIManager::Instance->CurrentGemNum >= kAffordable &&
                           static_cast<int>(PurchasedIndexes.size()) < kPositions;
    BuyBtn->sprite = available ? ActiveSprite : DeactiveSprite;
}

void ShopMenu::SelectItem(ShopBtn& Selectedbtn) {
    // A click on the marked character neither reapplies the mesh nor saves.
    if (CurrentSelected.Get() == &Selectedbtn) return;
    if (CurrentSelected) CurrentSelected->SetSelection(false);
    Selectedbtn.SetSelection(true);
    CurrentSelected = Selectedbtn.SelfRefAs<ShopBtn>();
    Apply(Selectedbtn, true);
    Prefs::SetInt(CurrentItemKey, PositionOf(Selectedbtn));
}

void ShopMenu::GemPurchase() {
    // "Everything owned" is judged by the positions, not the list's length, so a damaged saved
    // list can never take gems for an unlock that has nothing left to unlock.
    bool anyLocked = false;
    for (int i = 0; i < kPositions; ++i) anyLocked = anyLocked || !Owns(i);
    if (!anyLocked) return;
    if (!UIManager::Instance || !UIManager::Instance->UseGem(GemAmount)) return;
    UnlockItem();
}

void ShopMenu::UnlockItem() {
    std::vector<int> locked;
    for (int i = 0; i < kPositions; ++i)
        if (!Owns(i)) locked.push_back(i);
    if (locked.empty()) return;
    // The draw is an index into locked, not a position: if locked holds 3, 5 and 6, a draw of 1
    // buys position 5.
    PurchaseIndex(locked[Random::Range(0, static_cast<int>(locked.size()))]);
}

void ShopMenu::PurchaseIndex(int CharIndex) {
    // This can be called before Awake has read the saved list. Without the load, the save below
    // would overwrite earlier purchases with this one alone.
    if (!built_) InitPurchasedList();
    // SetLock(false) clears the frame, so it has to precede SelectItem, which sets it.
    Items[CharIndex]->SetLock(false);
    PurchasedIndexes.push_back(CharIndex);
    SelectItem(*Items[CharIndex]);
    SavePurchasedItems();
}

void ShopMenu::SavePurchasedItems() {
    PreferenceCodec::SetIntArray(
        PurchasedKeys, std::vector<std::int32_t>(PurchasedIndexes.begin(), PurchasedIndexes.end()));
}

void ShopMenu::AddPurchase() {
    // The menu may be gone when the video ends, so the callback tests a Ref instead of using a raw
    // this.
    QuorvelAdManager::ShowRewardedAd([self = SelfRefAs<ShopMenu>()] {
        if (self) self->OnADFinished();
    });
}

void ShopMenu::OnADFinished() {
    if (UIManager::Instance) UIManager::Instance->AddGemSaved(2500, false);
    // The reward can lift the wallet to kAffordable, so the buy button is redrawn now rather than
    // at the next enable.
    UpdateShopBtn();
}

// Dresses the run's character from the saved position and leaves the preview and the frames alone.
// It uses neither the owned list nor Instance, so it does not depend on Awake having run.
void ShopMenu::SetCharacterMesh() {
    CurrentSelected = Items[SavedPosition()];
    Apply(*CurrentSelected, false);
}

void ShopMenu::InitPurchasedList() {
    const std::vector<std::int32_t> saved = PreferenceCodec::GetIntArray(PurchasedKeys, 0, 1);
    // Clearing first lets the list be loaded twice, by PurchaseIndex and later by Awake, without
    // doubling it. It also matters to the loop, where Owns searches the entries accepted so far:
    // saved 0, 4, 4 leaves 0, 4.
    PurchasedIndexes.clear();
    bool damaged = false;
    for (std::int32_t position : saved) {
        // A saved list only ever holds positions of the shop, each once; anything else came
        // from a damaged file and is left out rather than trusted.
        if (position < 0 || position >= kPositions || Owns(position)) {
            damaged = true;
            continue;
        }
        PurchasedIndexes.push_back(position);
    }
    if (damaged)
        Log::Error(">>> " + std::string(PurchasedKeys) +
                   " holds positions outside the shop or twice; they are ignored");
    built_ = true;
}

bool ShopMenu::Owns(int position) const {
    return std::find(PurchasedIndexes.begin(), PurchasedIndexes.end(), position) !=
           PurchasedIndexes.end();
}

int ShopMenu::SavedPosition() const {
    const int position = Prefs::GetInt(CurrentItemKey, 0);
    // A bad value is not corrected in the preferences, so the error is logged on each read until
    // SelectItem saves a position.
    if (position >= 0 && position < static_cast<int>(Items.size())) return position;
    // Only SelectItem writes it, with a real position; another value is a damaged file.
    Log::Error(">>> " + std::string(CurrentItemKey) + " = " + std::to_string(position) +
               " is not a shop position; the first character is shown");
    return 0;
}

int ShopMenu::PositionOf(const ShopBtn& button) const {
    for (int i = 0; i < static_cast<int>(Items.size()); ++i)
        if (Items[i].Get() == &button) return i;
    // A button that is not in Items counts as the first position.
    return 0;
}

void ShopMenu::Apply(const ShopBtn& button, bool toPreview) {
    const std::shared_ptr<Mesh>& mesh = Characters->GetMesh(button.TargetIndex);
    // The run's rig is picked at the controller's start; before that the controller dresses
    // it from the saved selection itself.
    if (PlayerController::Instance && PlayerController::Instance->PlayerObject)
        PlayerController::Instance->PlayerObject->SetCharacterMesh(mesh);
    // The preview stage is optional here; without one only the run's character changes.
    if (toPreview && CharacterRenderPack::Instance) CharacterRenderPack::Instance->SetMesh(mesh);
}

void ShopMenu::Check(const ShopMenu& shop, ReadContext& ctx) {
    RequireSet(ctx, "Characters", shop.Characters);
    RequireSet(ctx, "BuyBtn", shop.BuyBtn);
    RequireSet(ctx, "ActiveSprite", shop.ActiveSprite);
    RequireSet(ctx, "DeactiveSprite", shop.DeactiveSprite);
    RequireAllSet(ctx, "Items", shop.Items);
    PathScope items(ctx, "Items");
    if (static_cast<int>(shop.Items.size()) != kPositions)
        ctx.Fail("the shop has " + std::to_string(kPositions) + " positions, not " +
                 std::to_string(shop.Items.size()));
    for (int i = 0; i < kPositions; ++i) {
        PathScope entry(ctx, static_cast<std::size_t>(i));
        const int target = shop.Items[i]->TargetIndex;
        if (target != i)
            ctx.Fail("the button at shop position " + std::to_string(i) + " shows character " +
                     std::to_string(target) + "; position i must show character i, which the " +
                     "run start wears from the saved position");
        // GetIcon and GetMesh index the catalogue without a bounds test, so it must reach this
        // far. With five characters, button 4 passes and button 5 fails, since 5 >= 5.
        if (target >= shop.Characters->Count())
            ctx.Fail("character " + std::to_string(target) + " is not in the catalogue (" +
                     std::to_string(shop.Characters->Count()) + " characters)");
    }
}

}  // namespace sr
