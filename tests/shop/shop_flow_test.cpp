// The shops and upgrades played as a player would on the first level's scene: from the start
// menu's buttons, a character and a box skin bought and selected (worn at once on the track and
// on the preview stage), both upgrades bought (the stack grows at once), all stored in the
// encodings saved progress uses, and all of it there again when the level is loaded afresh.
#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "platform/ui.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "shop/character_render_pack.h"
#include "shop/characters_data.h"
#include "shop/cube_upgrade.h"
#include "shop/shop_menu.h"
#include "support/game_scene_test.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

class ShopFlowTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
    }
    void LoadLevel() {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("scenes/level_1.json", &error)) << error;
        Frames(2);
        ASSERT_TRUE(UIManager::Instance && PlayerController::Instance);
    }
    std::string TextAt(const std::string& path) {
        SceneObject* o = UiSystem::Of(world).FindByPath(path);
        return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>";
    }
    static std::shared_ptr<Mesh> Catalogue(int i) {
        return AssetDatabase::Get().Load<CharactersData>("shop/characters.json")->GetMesh(i);
    }
    static std::shared_ptr<Mesh> TrackBody() {
        return PlayerController::Instance->PlayerObject->meshRenderer->SharedMesh();
    }
    static std::shared_ptr<Mesh> PreviewBody() {
        return CharacterRenderPack::Instance->MeshFilter->SharedMesh();
    }
    static std::shared_ptr<Texture> BoxTexture() {
        return AssetDatabase::Get().Load<Material>("materials/cubes.json")->GetTexture("_MainTex");
    }
    static std::shared_ptr<Texture> SkinTexture(int i) {
        return AssetDatabase::Get()
            .Load<Material>("materials/box_skins/box_skin_" + std::to_string(i) + ".json")
            ->GetTexture("_MainTex");
    }
    // The integer-array text of {0, k} for 0 < k < 26: the type byte 1, then 0 and k as
    // little-endian 32-bit integers, in standard Base64.
    static std::string OwnedText(int k) {
        return std::string("AQAAAAA") + static_cast<char>('A' + k) + "AAAA";
    }
};

TEST_F(ShopFlowTest, WhatIsBoughtFromTheStartMenuIsWornAtOnceAndAfterAFreshLoad) {
    Prefs::SetInt(UIManager::GEMKEY, 20000);
    LoadLevel();
    EXPECT_EQ(TrackBody(), Catalogue(0));
    const int startBoxes = PlayerController::Instance->CurrentStackNum;
    EXPECT_EQ(startBoxes, 1);

    // A character: bought, selected, on the track and the stage at once.
    Click("UI/StartMenu/CharactersBtn");
    Click("UI/CharacterShopPanel/Card/BuyBtn");
    const int k = Prefs::GetInt(ShopMenu::CurrentItemKey, 0);
    ASSERT_TRUE(k >= 1 && k <= 8) << k;
    EXPECT_EQ(Prefs::GetString(ShopMenu::PurchasedKeys), OwnedText(k));
    EXPECT_EQ(TrackBody(), Catalogue(k));
    EXPECT_EQ(PreviewBody(), Catalogue(k));
    Click("UI/CharacterShopPanel/Card/CloseBtn");

    // A box skin: bought, selected, worn by every box at once.
    Click("UI/StartMenu/ShopBtn");
    Click("UI/ShopPanel/Card/BuyBtn");
    const int s = Prefs::GetInt("CurrentCubeMat", 0);
    ASSERT_TRUE(s >= 1 && s <= 8) << s;
    EXPECT_EQ(Prefs::GetString("PCubes"), OwnedText(s));
    EXPECT_EQ(BoxTexture(), SkinTexture(s));
    Click("UI/ShopPanel/Card/CloseBtn");

    // Both upgrades: the stack gains its box at once, the labels move on.
    Click("UI/StartMenu/StackUpgrade/GemBtn");
    EXPECT_EQ(PlayerController::Instance->CurrentStackNum, startBoxes + 1);
    EXPECT_EQ(TextAt("UI/StartMenu/StackUpgrade/Value"), "x 2");
    Click("UI/StartMenu/GemUpgrade/GemBtn");
    EXPECT_EQ(GemUpgrade::GemMultiplier(), 2);
    EXPECT_EQ(TextAt("UI/StartMenu/GemUpgrade/Value"), "x 2");
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY, 0), 20000 - 2 * 5000 - 100 - 150);
    EXPECT_FALSE(UIManager::Instance->HasStartedGames) << "no tap went through to the track";

    // The level loaded afresh, as the next start of the game loads it.
    AssetDatabase::Get().Clear();
    LoadLevel();
    EXPECT_EQ(TrackBody(), Catalogue(k));
    EXPECT_EQ(BoxTexture(), SkinTexture(s));
    EXPECT_EQ(PlayerController::Instance->CurrentStackNum, startBoxes + 1);
    EXPECT_EQ(TextAt("UI/StartMenu/StackUpgrade/Value"), "x 2");
    EXPECT_EQ(TextAt("UI/StartMenu/GemUpgrade/Value"), "x 2");
    // The stage wears it before the shop is first opened (the win panel shows the stage too).
    EXPECT_EQ(PreviewBody(), Catalogue(k));
    Click("UI/StartMenu/CharactersBtn");
    EXPECT_EQ(PreviewBody(), Catalogue(k));
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 20000 - 2 * 5000 - 100 - 150);
}

TEST_F(ShopFlowTest, AnUpgradeWatchedForOnVideoAddsItsBoxAtOnceAndSpendsNothing) {
    LoadLevel();
    const int before = PlayerController::Instance->CurrentStackNum;
    SceneObject* card = UiSystem::Of(world).FindByPath("UI/StartMenu/StackUpgrade");
    ASSERT_TRUE(card);
    EXPECT_TRUE(UiSystem::Of(world).FindByPath("UI/StartMenu/StackUpgrade/AdBtn"))
        << "an empty wallet is offered the video";
    card->GetComponent<CubeUpgrade>()->OnAdFinish();  // the reward of a watched video
    EXPECT_EQ(PlayerController::Instance->CurrentStackNum, before + 1);
    EXPECT_EQ(CubeUpgrade::currentLevel(), 2);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 0);
}

}  // namespace
}  // namespace sr::test
