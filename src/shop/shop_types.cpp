// Registers the shops' components and data assets: the character catalogue, the character
// shop with its preview, the box-skin shop and the upgrades.
#include "shop/shop_types.h"

#include "shop/character_render_pack.h"
#include "shop/characters_data.h"
#include "shop/cube_shop_menu.h"
#include "shop/cube_upgrade.h"
#include "shop/shop_btn.h"
#include "shop/shop_menu.h"

namespace sr {

namespace {
// The preview registers itself before the shop's creation dresses it.
constexpr int kPreviewOrder = -5;

// Registers what CubeUpgrade and GemUpgrade share, so both keep the same content names for it. T
// must derive from UpgradePanel. Each caller then adds its own calls to the same builder.
template <class T>
void UpgradeFields(TypeBuilder<T>& t) {
    // The fields live on the shared base; the registry reads them through the derived type.
    using P = UpgradePanel;
    // A pointer to an inherited member has the type of the class that declares it, even when
    // written &T::GemNum, so each one is cast to a member pointer of T. A new shared field needs
    // the same cast.
    t.Field("GemNum", static_cast<Ref<Text> T::*>(&P::GemNum))
        .Field("CurrentLevel_txt", static_cast<Ref<Text> T::*>(&P::CurrentLevel_txt))
        .Field("AdBtn", static_cast<Ref<SceneObject> T::*>(&P::AdBtn))
        .Field("GemBtn", static_cast<Ref<SceneObject> T::*>(&P::GemBtn))
        .Field("UpgradeCost", static_cast<std::vector<int> T::*>(&P::UpgradeCost))
        .Call("UpdateUpgradeBtn", &T::UpdateUpgradeBtn)
        .Call("Upgrade", &T::Upgrade)
        .Check(&UpgradePanel::Check);
}
}  // namespace

// Each Register call ties a name used in content to a C++ type, and its lambda fills in that
// type's fields, callable methods and load check. The strings are the contract: a C++ member can
// be renamed by changing only its pointer here, while changing a string cuts off content that
// still uses the old one.
void RegisterShopTypes() {
    auto& r = TypeRegistry::Get();

    r.Register<CharactersData>("CharactersData", [](TypeBuilder<CharactersData>& t) {
        t.Field("Characters", &CharactersData::Characters).Check(&CharactersData::Check);
    });

    // TargetIndex comes from content and has to agree with the button's place in the shop's Items,
    // so the button at position 3 must hold 3. ShopMenu::Check holds that rule, because it spans
    // the whole list.
    r.Register<ShopBtn>("ShopBtn", [](TypeBuilder<ShopBtn>& t) {
        t.Field("TargetIndex", &ShopBtn::TargetIndex)
            .Field("Img", &ShopBtn::Img)
            .Field("Border", &ShopBtn::Border)
            .Field("button", &ShopBtn::button)
            .Field("LockIcon", &ShopBtn::LockIcon)
            .Field("SelectedImg", &ShopBtn::SelectedImg)
            .Field("DeSelectedImg", &ShopBtn::DeSelectedImg)
            .Call("Choose", &ShopBtn::Choose)
            .Check(&ShopBtn::Check);
    });
    // PurchasedIndexes and CurrentSelected are left out because they are state of the running
    // shop, not content. The methods exposed by Call all take no arguments; SelectItem and
    // PurchaseIndex, which need one, stay reachable from C++ only.
    r.Register<ShopMenu>("ShopMenu", [](TypeBuilder<ShopMenu>& t) {
        t.Field("GemAmount", &ShopMenu::GemAmount)
            .Field("Items", &ShopMenu::Items)
            .Field("BuyBtn", &ShopMenu::BuyBtn)
            .Field("DeactiveSprite", &ShopMenu::DeactiveSprite)
            .Field("Characters", &ShopMenu::Characters)
            .Field("ActiveSprite", &ShopMenu::ActiveSprite)
            .Call("GemPurchase", &ShopMenu::GemPurchase)
            .Call("AddPurchase", &ShopMenu::AddPurchase)
            .Call("UpdateShopBtn", &ShopMenu::UpdateShopBtn)
            .Call("SetCharacterMesh", &ShopMenu::SetCharacterMesh)
            .Check(&ShopMenu::Check);
    });
    r.Register<CharacterRenderPack>("CharacterRenderPack", [](TypeBuilder<CharacterRenderPack>& t) {
        t.Field("MeshFilter", &CharacterRenderPack::MeshFilter)
            .Field("PlayerMats", &CharacterRenderPack::PlayerMats)
            .Check(&CharacterRenderPack::Check)
            .Order(kPreviewOrder);
    });
    r.Register<RenderPack>("RenderPack", [](TypeBuilder<RenderPack>& t) {
        t.Field("ConfettiPS", &RenderPack::ConfettiPS)
            .Field("CubeObj", &RenderPack::CubeObj)
            .Field("Turntable", &RenderPack::Turntable)
            .Field("TurnSpeed", &RenderPack::TurnSpeed)
            .Call("PlayConfetti", &RenderPack::PlayConfetti)
            .Check(&RenderPack::Check)
            .Order(kPreviewOrder);
    });

    // Close to ShopBtn but not interchangeable with it: there is no TargetIndex, the look sits on
    // the button itself, and the selection fields end in Col where ShopBtn's end in Img.
    r.Register<CubeShopBtn>("CubeShopBtn", [](TypeBuilder<CubeShopBtn>& t) {
        t.Field("Img", &CubeShopBtn::Img)
            .Field("Border", &CubeShopBtn::Border)
            .Field("button", &CubeShopBtn::button)
            .Field("Icon", &CubeShopBtn::Icon)
            .Field("LockIcon", &CubeShopBtn::LockIcon)
            .Field("MaterialPreset", &CubeShopBtn::MaterialPreset)
            .Field("TrailCol", &CubeShopBtn::TrailCol)
            .Field("SelectedCol", &CubeShopBtn::SelectedCol)
            .Field("DeSelectedCol", &CubeShopBtn::DeSelectedCol)
            .Call("Choose", &CubeShopBtn::Choose)
            .Check(&CubeShopBtn::Check);
    });
    r.Register<CubeShopMenu>("CubeShopMenu", [](TypeBuilder<CubeShopMenu>& t) {
        t.Field("GemAmount", &CubeShopMenu::GemAmount)
            .Field("Items", &CubeShopMenu::Items)
            .Field("GemAmount_txt", &CubeShopMenu::GemAmount_txt)
            .Call("GemPurchase", &CubeShopMenu::GemPurchase)
            .Call("AddPurchase", &CubeShopMenu::AddPurchase)
            .Check(&CubeShopMenu::Check);
    });

    // "GemUpgrade" is a method name here and a type name in the next registration. The GemUpgrade
    // type exposes GemUpgradeType and AdUpgradeType instead, so a button moved from one panel to
    // the other needs its call renamed.
    r.Register<CubeUpgrade>("CubeUpgrade", [](TypeBuilder<CubeUpgrade>& t) {
        UpgradeFields(t);
        t.Call("GemUpgrade", &CubeUpgrade::GemUpgrade).Call("AdUpgrade", &CubeUpgrade::AdUpgrade);
    });
    r.Register<GemUpgrade>("GemUpgrade", [](TypeBuilder<GemUpgrade>& t) {
        UpgradeFields(t);
        t.Call("GemUpgradeType", &GemUpgrade::GemUpgradeType)
            .Call("AdUpgradeType", &GemUpgrade::AdUpgradeType);
    });
}

}  // namespace sr
