// The box-skin shop: nine skin buttons, one owned skin selected and worn by every box and the
// trail, a gem purchase that unlocks a locked skin drawn at random, and a video that pays gems.
// A skin's shop position is also its index in the game manager's presets, which apply the saved
// skin when a level starts.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class CubeShopBtn : public Component {
  public:
    Ref<UiImage> Img;     // the skin's icon when owned, the lock when locked
    Ref<UiImage> Border;  // the frame; its tint shows the selection
    Ref<Button> button;   // not interactive while locked
    std::shared_ptr<Sprite> Icon;
    std::shared_ptr<Sprite> LockIcon;
    std::shared_ptr<Material> MaterialPreset;  // "_MainTex" and "_SColor" make the skin
    Color TrailCol{1.0f};
    Color SelectedCol{1.0f};
    Color DeSelectedCol{1.0f, 1.0f, 1.0f, 0.0f};

    void Choose();
    void SetLock(bool IsLocked);
    void SetSelection(bool IsSelected);

    static void Check(const CubeShopBtn& button, ReadContext& ctx);
};

class CubeShopMenu : public Component {
  public:
    static inline Ref<CubeShopMenu> Instance;
    static constexpr std::string_view CurrentItemKey = "CurrentCubeMat";  // int, selected
    static constexpr std::string_view PurchasedKeys = "PCubes";           // int array, owned
    static constexpr int kPositions = 9;

    int GemAmount = 5000;
    std::vector<Ref<CubeShopBtn>> Items;  // the buttons by shop position
    Ref<Text> GemAmount_txt;              // the price
    std::vector<int> PurchasedIndexes;    // owned positions, in order of acquisition
    Ref<CubeShopBtn> CurrentSelected;

    void Awake() override;
    void Start() override;

    void SelectItem(CubeShopBtn& Selectedbtn);
    void GemPurchase();
    void UnlockItem();
    void SavePurchasedItems();
    void AddPurchase();
    void OnADFinished();

    static void Check(const CubeShopMenu& shop, ReadContext& ctx);

  private:
    [[nodiscard]] bool Owns(int position) const;
};

}  // namespace sr
