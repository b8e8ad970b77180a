// The character shop: nine character buttons, one owned character selected at any time and
// worn by the track's character and the preview, a gem purchase that unlocks a locked
// character drawn at random, and a video that pays gems.
//
// Two index spaces: a shop position is a button's place in `Items`, which is what the saved
// keys hold; a character index is a place in the catalogue, which is what a button's
// TargetIndex names. The run start uses the saved position as a character index directly, so
// content must keep position i on character i: a load with any other layout is an error.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class CharactersData;
class ShopBtn;

class ShopMenu : public Component {
  public:
    static inline Ref<ShopMenu> Instance;                                    // the live shop
    static constexpr std::string_view CurrentItemKey = "CurrentPlayerMesh";  // int, selected
    static constexpr std::string_view PurchasedKeys = "PCharacters";         // int array, owned
    static constexpr int kPositions = 9;      // the shop positions 0 to 8
    static constexpr int kAffordable = 5000;  // the buy picture's bar, whatever the price

    int GemAmount = 5000;                        // gems per unlock
    std::vector<Ref<ShopBtn>> Items;             // the buttons by shop position
    Ref<UiImage> BuyBtn;                         // the gem purchase's picture
    std::shared_ptr<Sprite> DeactiveSprite;      // shown when a purchase is not available
    std::shared_ptr<CharactersData> Characters;  // the catalogue
    std::shared_ptr<Sprite> ActiveSprite;        // shown when a purchase is available
    std::vector<int> PurchasedIndexes;           // owned positions, in order of acquisition
    Ref<ShopBtn> CurrentSelected;

    void Awake() override;
    void OnEnable() override;

    void SelectItem(ShopBtn& Selectedbtn);
    void GemPurchase();
    void AddPurchase();
    void OnADFinished();
    void UpdateShopBtn();
    void InitPurchasedList();
    void UnlockItem();
    void PurchaseIndex(int CharIndex);
    void SavePurchasedItems();
    void SetCharacterMesh();

    // The load-time rule: nine buttons, button i on character i of the catalogue.
    static void Check(const ShopMenu& shop, ReadContext& ctx);

  private:
    [[nodiscard]] bool Owns(int position) const;
    [[nodiscard]] int SavedPosition() const;
    [[nodiscard]] int PositionOf(const ShopBtn& button) const;
    void Apply(const ShopBtn& button, bool toPreview);
    bool built_ = false;  // PurchasedIndexes has been read
};

}  // namespace sr
