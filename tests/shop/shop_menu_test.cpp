// The character shop played in a small scene: what a fresh install shows, buying among the
// locked positions only, refusals that change nothing, selection, the video reward, the stored
// bytes, and a catalogue laid out against the run start refused at load.
#include "shop/shop_menu.h"

#include <set>

#include "level/preference_codec.h"
#include "platform/log.h"
#include "platform/random.h"
#include "shop/character_render_pack.h"
#include "shop/characters_data.h"
#include "shop/shop_btn.h"
#include "support/game_scene_test.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

class ShopMenuTest : public GameSceneTest {
  protected:
    ShopMenuTest() : GameSceneTest("tests/shop/fixtures/content") {}

    // Builds the shop from what Prefs holds at that moment, so owned characters and a selection
    // have to be stored beforehand. The wallet is overwritten on each call, with 0 by default. It
    // can be called again within a test to stand for the next level; shop then points to the new
    // scene's menu.
    void Load(int gems = 0) {
        Prefs::SetInt(UIManager::GEMKEY, gems);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("scenes/character_shop.json", &error)) << error;
        world.Frame(kFrame);
        ASSERT_TRUE(ShopMenu::Instance);
        shop = ShopMenu::Instance.Get();
    }
    ShopBtn& Button(int i) { return *shop->Items[i]; }
    // A disabled button alone is not enough; the lock picture must show as well.
    [[nodiscard]] bool Locked(int i) {
        return !Button(i).button->interactable && Button(i).Img->sprite == Button(i).LockIcon;
    }
    [[nodiscard]] bool Framed(int i) { return Button(i).Border->sprite == Button(i).SelectedImg; }
    // Reads the mesh on the preview stage, which shows whether a choice was applied there and not
    // just marked on the button.
    [[nodiscard]] std::string PreviewMesh() const {
        return CharacterRenderPack::Instance->MeshFilter->SharedMesh()->name;
    }
    static std::string Stored() { return Prefs::GetString(ShopMenu::PurchasedKeys); }

    ShopMenu* shop = nullptr;
};

TEST_F(ShopMenuTest, AFreshInstallOwnsAndShowsTheFirstCharacterOnly) {
    Load();
    EXPECT_EQ(shop->PurchasedIndexes, std::vector<int>{0});
    EXPECT_FALSE(Locked(0));
    EXPECT_TRUE(Framed(0));
    EXPECT_EQ(Button(0).Img->sprite, shop->Characters->GetIcon(0));
    for (int i = 1; i < 9; ++i) {
        EXPECT_TRUE(Locked(i)) << i;
        EXPECT_FALSE(Framed(i)) << i;
    }
    EXPECT_EQ(PreviewMesh(), "boy");
    EXPECT_FALSE(Prefs::HasKey(ShopMenu::PurchasedKeys));  // the default is never written
    EXPECT_EQ(shop->BuyBtn->sprite, shop->DeactiveSprite);
}

TEST_F(ShopMenuTest, APurchaseUnlocksSelectsAndStoresOneLockedCharacter) {
    Load(5000);
    // The price is 5000, so a wallet of exactly that amount already counts as enough.
    EXPECT_EQ(shop->BuyBtn->sprite, shop->ActiveSprite);
    shop->GemPurchase();
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 0);
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY), 0);
    ASSERT_EQ(shop->PurchasedIndexes.size(), 2u);
    // Purchases are appended, so index 1 holds the drawn character. It can be any of 1 to 8, and
    // the checks below follow whichever came up.
    const int k = shop->PurchasedIndexes[1];
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 8);
    EXPECT_FALSE(Locked(k));
    EXPECT_TRUE(Framed(k));
    EXPECT_FALSE(Framed(0));
    EXPECT_EQ(Prefs::GetInt(ShopMenu::CurrentItemKey), k);
    // The stored list keeps the order of purchase, with the first character in front.
    EXPECT_EQ(Stored(), PreferenceCodec::EncodeIntArray({0, k}));
    EXPECT_EQ(PreviewMesh(), shop->Characters->GetMesh(k)->name);
}

TEST_F(ShopMenuTest, TheDrawIsOnlyAmongLockedPositionsAndReachesEachOfThem) {
    // Owned: everything but 3 and 7. Every draw lands on one of those two, and both come up.
    std::set<int> drawn;
    // Stops as soon as both positions have come up, and gives up after 40 seeds. Fixed seeds make
    // the same draws come back on every run.
    for (int seed = 0; seed < 40 && drawn.size() < 2; ++seed) {
        // The purchase of the previous round was saved, so without a new store the setup would not
        // start clean.
        Prefs::OpenInMemory();
        PreferenceCodec::SetIntArray(ShopMenu::PurchasedKeys, {0, 1, 2, 4, 5, 6, 8});
        Random::InitState(seed);
        Load(5000);
        shop->GemPurchase();
        // Seven owned plus one bought make eight, with the newest at the back.
        ASSERT_EQ(shop->PurchasedIndexes.size(), 8u);
        drawn.insert(shop->PurchasedIndexes.back());
    }
    // Equality checks both directions: a draw outside 3 and 7 fails, and so does one of the two
    // never being drawn.
    EXPECT_EQ(drawn, (std::set<int>{3, 7}));
}

TEST_F(ShopMenuTest, RefusedPurchasesChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> owned;
        int gems;
    };
    // 4999 is one gem short of the price. The other two cases have plenty of gems, so only full
    // ownership can refuse them, and the shuffled list shows that this does not depend on the
    // stored order.
    const Case cases[] = {
        {"too few gems", {0}, 4999},
        {"everything owned", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 20000},
        {"everything owned, in another order", {8, 0, 3, 1, 2, 7, 4, 6, 5}, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::OpenInMemory();
        PreferenceCodec::SetIntArray(ShopMenu::PurchasedKeys, c.owned);
        Load(c.gems);
        // Taken after the load, so the comparison below covers the purchase attempt alone.
        const std::string before = Stored();
        EXPECT_EQ(shop->BuyBtn->sprite, shop->DeactiveSprite);
        shop->GemPurchase();
        EXPECT_EQ(UIManager::Instance->CurrentGemNum, c.gems);
        EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY), c.gems);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(shop->PurchasedIndexes.size(), c.owned.size());
        EXPECT_EQ(shop->BuyBtn->sprite, shop->DeactiveSprite);
        // A refused purchase must not save a selection either.
        EXPECT_FALSE(Prefs::HasKey(ShopMenu::CurrentItemKey));
    }
}

TEST_F(ShopMenuTest, SelectionMovesOnlyBetweenOwnedButtonsAndSurvivesAReload) {
    // Nothing is stored as selected, so the shop opens with character 0 chosen.
    PreferenceCodec::SetIntArray(ShopMenu::PurchasedKeys, {0, 4});
    Load();
    EXPECT_FALSE(Locked(4));
    // A tap on the selected button applies and saves nothing.
    Button(0).Choose();
    EXPECT_FALSE(Prefs::HasKey(ShopMenu::CurrentItemKey));
    // A locked button cannot be clicked.
    Button(6).button->Click();
    EXPECT_FALSE(Prefs::HasKey(ShopMenu::CurrentItemKey));
    // Goes through the button's click rather than calling Choose directly, so it also shows that
    // an owned button accepts taps.
    Button(4).button->Click();
    EXPECT_EQ(Prefs::GetInt(ShopMenu::CurrentItemKey), 4);
    EXPECT_TRUE(Framed(4));
    EXPECT_FALSE(Framed(0));
    EXPECT_EQ(PreviewMesh(), "builder");

    // Prefs stays open between the two loads, so the selection of 4 can only come from what the
    // click saved.
    Load();  // the next level's scene
    EXPECT_TRUE(Framed(4));
    EXPECT_FALSE(Framed(0));
    EXPECT_EQ(PreviewMesh(), "builder");
}

TEST_F(ShopMenuTest, TheVideoRewardPaysAndSavesAndRefreshesTheBuyPicture) {
    Load(3000);
    EXPECT_EQ(shop->BuyBtn->sprite, shop->DeactiveSprite);
    // The reward is 2500: 3000 becomes 5500, which passes the price of 5000, so the buy picture
    // must change without a reload.
    shop->OnADFinished();  // what the ad front calls once the video was watched
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 5500);
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY), 5500);
    EXPECT_EQ(shop->BuyBtn->sprite, shop->ActiveSprite);
    EXPECT_EQ(shop->PurchasedIndexes, std::vector<int>{0});  // unlocks nothing by itself
}

TEST_F(ShopMenuTest, TheBoyAndTheMotorcyclistWearTheirMaterialsSwapped) {
    PreferenceCodec::SetIntArray(ShopMenu::PurchasedKeys, {0, 1, 2});
    Load();
    auto& preview = *CharacterRenderPack::Instance;
    const auto& mats = preview.PlayerMats;
    // Character 0 is selected after the load, and choosing the selected one applies nothing, so
    // the order starts at 1. Going 1, 2, 0 makes the materials swapped, then plain, then swapped
    // again, which tests the change in both directions.
    for (int i : {1, 2, 0}) {
        Button(i).Choose();
        const bool swapped = i < 2;  // boy, motorcyclist
        EXPECT_EQ(preview.MeshFilter->materials[0], swapped ? mats[1] : mats[0]) << i;
        EXPECT_EQ(preview.MeshFilter->materials[1], swapped ? mats[0] : mats[1]) << i;
    }
}

TEST_F(ShopMenuTest, DamagedSavedProgressIsReportedAndShowsWhatIsReallyOwned) {
    // The second 2 is a duplicate, and 42 and -1 lie outside positions 0 to 8, which leaves {0,
    // 2}. The selection of 17 is out of range too and falls back to 0.
    PreferenceCodec::SetIntArray(ShopMenu::PurchasedKeys, {0, 2, 2, 42, -1});
    Prefs::SetInt(ShopMenu::CurrentItemKey, 17);
    LogCapture log;
    Load(5000);
    EXPECT_EQ(shop->PurchasedIndexes, (std::vector<int>{0, 2}));
    EXPECT_TRUE(Framed(0));
    // Four stored values are bad, yet two errors are expected in all, not one for each value.
    EXPECT_EQ(log.Errors().size(), 2u);
    shop->GemPurchase();  // still buys a locked one
    // The two valid entries plus the new one; the dropped values do not count as owned.
    EXPECT_EQ(shop->PurchasedIndexes.size(), 3u);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 0);
}

TEST_F(ShopMenuTest, AShopWhosePositionsAreNotTheCharactersIsALoadError) {
    // The valid scene is read once as the base, and each case damages its own copy.
    Json scene = AssetDatabase::Get().ReadJson("scenes/character_shop.json");
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* error;
    };
    auto button = [](Json& s, int i) -> Json& {
        // Child 0 is not a shop button, hence the 1 + i: button 6 is child 7, as in the path
        // /objects/2/children/7/components/2 of the last case.
        return s["objects"][2]["children"][1 + i]["components"][2];
    };
    // Each case breaks one rule of the layout. Erasing item 8 leaves eight of nine buttons, and
    // the short catalogue holds characters 0 and 1, so position 2 is the first to fail.
    const Case cases[] = {
        {"two buttons swapped",
         [&](Json& s) {
             // After the swap both positions 3 and 5 are wrong; the expected error names the lower
             // one.
             button(s, 3)["TargetIndex"] = 5;
             button(s, 5)["TargetIndex"] = 3;
         },
         "/objects/2/components/0/Items/3: the button at shop position 3 shows character 5"},
        {"eight buttons", [](Json& s) { s["objects"][2]["components"][0]["Items"].erase(8); },
         "/objects/2/components/0/Items: the shop has 9 positions, not 8"},
        {"a catalogue too short",
         [](Json& s) { s["objects"][2]["components"][0]["Characters"] = "shop/characters.json"; },
         "/objects/2/components/0/Items/2: character 2 is not in the catalogue (2 characters)"},
        {"no lock picture", [&](Json& s) { button(s, 6).erase("LockIcon"); },
         "/objects/2/children/7/components/2/LockIcon: LockIcon must be set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json broken = scene;
        c.change(broken);
        const std::string path = WriteScene("broken_shop.json", broken.dump());
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(path, &error));
        // Searches the whole message, so text before the JSON path is allowed.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr::test
