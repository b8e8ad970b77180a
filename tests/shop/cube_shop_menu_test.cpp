// The box-skin shop in a small scene: a fresh install, a purchase among the locked skins,
// refusals, selection, the video reward and the price label.
#include "shop/cube_shop_menu.h"

#include "level/preference_codec.h"
#include "support/game_scene_test.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

class CubeShopMenuTest : public GameSceneTest {
  protected:
    CubeShopMenuTest() : GameSceneTest("tests/shop/fixtures/content") {}

    // The wallet is saved before the scene loads, and the menu is looked up only after one frame
    // has run. Owned skins and the selection come from Prefs too, so a test that needs them must
    // store them before calling this.
    void Load(int gems = 0) {
        Prefs::SetInt(UIManager::GEMKEY, gems);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("scenes/cube_shop.json", &error)) << error;
        world.Frame(kFrame);
        ASSERT_TRUE(CubeShopMenu::Instance);
        shop = CubeShopMenu::Instance.Get();
    }
    CubeShopBtn& Button(int i) { return *shop->Items[i]; }
    // Both signs are required: the button refuses clicks and its picture is the lock.
    [[nodiscard]] bool Locked(int i) {
        return !Button(i).button->interactable && Button(i).Img->sprite == Button(i).LockIcon;
    }
    [[nodiscard]] bool Framed(int i) { return Button(i).Border->color == Button(i).SelectedCol; }

    CubeShopMenu* shop = nullptr;
};

TEST_F(CubeShopMenuTest, AFreshInstallOwnsTheFirstSkinAndShowsThePrice) {
    Load();
    EXPECT_EQ(shop->PurchasedIndexes, std::vector<int>{0});
    EXPECT_FALSE(Locked(0));
    EXPECT_TRUE(Framed(0));
    for (int i = 1; i < 9; ++i) EXPECT_TRUE(Locked(i)) << i;
    EXPECT_EQ(shop->GemAmount_txt->text, "5000");
}

TEST_F(CubeShopMenuTest, APurchaseUnlocksSelectsAndStoresALockedSkin) {
    Load(5000);
    // 5000 is exactly the price, so the purchase goes through and leaves 0.
    shop->GemPurchase();
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 0);
    ASSERT_EQ(shop->PurchasedIndexes.size(), 2u);
    // The new skin is appended after the owned 0. Which one it is depends on the draw, so the test
    // reads it back and checks only the range 1 to 8.
    const int k = shop->PurchasedIndexes[1];
    EXPECT_TRUE(k >= 1 && k <= 8) << k;
    EXPECT_FALSE(Locked(k));
    EXPECT_TRUE(Framed(k));
    EXPECT_FALSE(Framed(0));
    EXPECT_EQ(Prefs::GetInt(CubeShopMenu::CurrentItemKey), k);
    EXPECT_EQ(Prefs::GetString(CubeShopMenu::PurchasedKeys),
              PreferenceCodec::EncodeIntArray({0, k}));
}

TEST_F(CubeShopMenuTest, RefusedPurchasesAndRepeatedTapsChangeNothing) {
    PreferenceCodec::SetIntArray(CubeShopMenu::PurchasedKeys, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // 9000 covers the price, so owning everything is the sole reason left for a refusal.
    Load(9000);
    const std::string owned = Prefs::GetString(CubeShopMenu::PurchasedKeys);
    shop->GemPurchase();  // all nine owned
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 9000);
    EXPECT_EQ(Prefs::GetString(CubeShopMenu::PurchasedKeys), owned);
    Button(0).Choose();  // already selected
    // No selection was stored before the load, so a missing key shows that the tap saved nothing.
    EXPECT_FALSE(Prefs::HasKey(CubeShopMenu::CurrentItemKey));
    Button(5).Choose();
    EXPECT_EQ(Prefs::GetInt(CubeShopMenu::CurrentItemKey), 5);

    // Starts from an empty store; otherwise the owned list and the selection of 5 would carry over
    // and the key check below would fail.
    Prefs::OpenInMemory();
    Load(4999);
    shop->GemPurchase();  // too few gems
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 4999);
    EXPECT_FALSE(Prefs::HasKey(CubeShopMenu::PurchasedKeys));
}

TEST_F(CubeShopMenuTest, TheVideoRewardPaysAndSavesAtOnce) {
    Load(100);
    // The reward is 1000: 100 becomes 1100 in both the running balance and the saved one, and the
    // owned list stays as it was.
    shop->OnADFinished();
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 1100);
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY), 1100);
    EXPECT_EQ(shop->PurchasedIndexes, std::vector<int>{0});
}

}  // namespace
}  // namespace sr::test
