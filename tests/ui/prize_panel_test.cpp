// The prize panel played headless on the authored level interface: three openings per fill,
// prizes from the set paid in six gems that carry them exactly, the finish control's entrance,
// two video refills then "Continue", and the close that saves the wallet and moves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "level/game_manager.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "support/game_scene_test.h"
#include "ui/gem_ui.h"
#include "ui/prize_panel.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

class PrizePanelTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
    }

    // Level 5 with `gems` saved, its prize panel open as the win panel's prize control opens it.
    void OpenPanel(int gems = 40) {
        Prefs::SetInt(GameManager::CurrentLevelKey, 5);
        Prefs::SetInt(UIManager::GEMKEY, gems);
        const std::string scene = WriteScene("prize.json", R"({ "type": "Scene", "objects": [
            { "name": "Camera", "position": [0, 6, -8], "components": [ { "type": "Camera" } ] },
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
            { "template": "templates/ui/level_ui.json", "name": "UI" } ] })");
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        Frames(1);
        ui = UIManager::Instance.Get();
        ASSERT_TRUE(ui);
        Click("UI/StartMenu/TapArea");
        ui->OpenPrizePanel(true);
        Frames(1);
        panel = PrizePanel::Instance.Get();
        ASSERT_TRUE(panel);
    }

    static std::string BoxPath(int i) { return "UI/PrizePanel/Card/Boxes/Box" + std::to_string(i); }
    Prize& Box(int i) { return *UiSystem::Of(world).FindByPath(BoxPath(i))->GetComponent<Prize>(); }
    void OpenBox(int i) { Click(BoxPath(i) + "/Tap"); }
    int Shown(int i) { return std::stoi(Box(i).GemAmount_txt->text); }
    // The finish control is in when its entrance has scaled it up.
    bool FinishIn() {
        return UiSystem::Of(world)
                   .FindByPath("UI/PrizePanel/ContinueBtn")
                   ->GetTransform()
                   .LocalScale()
                   .x > 0.9f;
    }
    std::vector<Gem_UI*> Flying() {
        std::vector<Gem_UI*> gems;
        for (Gem_UI* g : world.FindObjectsOfType<Gem_UI>())
            if (g->Object().ActiveInHierarchy() && g->CallBack) gems.push_back(g);
        return gems;
    }
    // A seed whose next draw from [1, 5) is `n`, applied.
    static void SeedForDraw(int n) {
        for (int seed = 0; seed < 10000; ++seed) {
            Random::InitState(seed);
            if (Random::Range(1, 5) == n) {
                Random::InitState(seed);
                return;
            }
        }
        FAIL() << "no seed draws " << n;
    }

    UIManager* ui = nullptr;
    PrizePanel* panel = nullptr;
};

TEST_F(PrizePanelTest, ThreeBoxesOpenPerFillAndPayTheirShownPrizesIntoTheWallet) {
    OpenPanel(40);
    EXPECT_FALSE(FinishIn());
    OpenBox(0);
    OpenBox(4);
    OpenBox(8);
    OpenBox(2);  // a fourth box: nothing left to open in this fill
    EXPECT_TRUE(Box(0).IsSelected && Box(4).IsSelected && Box(8).IsSelected);
    EXPECT_FALSE(Box(2).IsSelected);
    EXPECT_EQ(panel->BoxLeft, 0);

    // The finish control comes in 2.5 s after the third opening, not before.
    Seconds(2.3f);
    EXPECT_FALSE(FinishIn());
    Seconds(0.6f);
    EXPECT_TRUE(FinishIn());

    const std::set<int> prizes{25, 50, 75, 100};
    int paid = 0;
    for (int i : {0, 4, 8}) {
        EXPECT_TRUE(prizes.contains(Shown(i))) << Box(i).GemAmount_txt->text;
        paid += Shown(i);
    }
    EXPECT_EQ(Box(2).GemAmount_txt->text, "0") << "an unopened box shows nothing won";
    // Credited to the shown wallet as the gems arrive; the store waits for the close.
    EXPECT_EQ(ui->CurrentGemNum, 40 + paid);
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY, 0), 40);

    Click("UI/PrizePanel/ContinueBtn");
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY, 0), 40 + paid);
    EXPECT_EQ(Prefs::GetInt(GameManager::CurrentLevelKey, 0), 6);
}

TEST_F(PrizePanelTest, SixGemsCarryEachPrizeExactly) {
    struct Case {
        int draw, prize, share, last;
    };
    for (const Case c :
         {Case{1, 25, 4, 5}, Case{2, 50, 8, 10}, Case{3, 75, 12, 15}, Case{4, 100, 16, 20}}) {
        SCOPED_TRACE(c.prize);
        OpenPanel(0);
        SeedForDraw(c.draw);
        OpenBox(1);
        Seconds(0.4f);  // the box has opened; its gems are on their way
        std::vector<Gem_UI*> gems = Flying();
        ASSERT_EQ(gems.size(), 6u);
        std::vector<int> amounts;
        for (Gem_UI* g : gems) amounts.push_back(g->Amount);
        std::sort(amounts.begin(), amounts.end());
        EXPECT_EQ(amounts, (std::vector<int>{c.share, c.share, c.share, c.share, c.share, c.last}));
        EXPECT_EQ(Shown(1), c.prize);
        Seconds(1.0f);
        EXPECT_EQ(ui->CurrentGemNum, c.prize);
    }
}

TEST_F(PrizePanelTest, ABoxWithFourStartOffsetsLaunchesTwoGemsFromTheRootOrigin) {
    OpenPanel();
    Prize& box = Box(3);
    box.LocalPos.resize(4);
    OpenBox(3);
    Seconds(0.4f);
    int fromOrigin = 0;
    for (Gem_UI* g : Flying()) fromOrigin += g->StartPos == Vector3(0.0f);
    EXPECT_EQ(fromOrigin, 2);
}

TEST_F(PrizePanelTest, TwoVideoRefillsCloseEveryBoxThenTheFinishControlReadsContinue) {
    OpenPanel();
    SceneObject* adButton = UiSystem::Of(world).FindByPath("UI/PrizePanel/Card/AdBtn");
    ASSERT_TRUE(adButton);
    for (int refill = 1; refill <= 2; ++refill) {
        SCOPED_TRACE(refill);
        for (int i : {0, 1, 2}) OpenBox(i);
        Seconds(3.0f);
        EXPECT_TRUE(FinishIn());
        panel->OnADFinished();  // the reward of a watched video
        Frames(2);
        EXPECT_EQ(panel->BoxLeft, 3);
        EXPECT_FALSE(FinishIn()) << "the panel is back to its idle state";
        for (int i = 0; i < 9; ++i) EXPECT_FALSE(Box(i).IsSelected);
        EXPECT_EQ(adButton->ActiveSelf(), refill < 2);
    }
    EXPECT_EQ(panel->Continue_txt->text, "Continue");
    // A box opened before opens again after a refill.
    OpenBox(0);
    EXPECT_TRUE(Box(0).IsSelected);
}

TEST_F(PrizePanelTest, ARefillWithoutAnAdChangesNothing) {
    OpenPanel();
    for (int i : {0, 1, 2}) OpenBox(i);
    Click("UI/PrizePanel/Card/AdBtn");  // no ad is ready in a test run
    Seconds(1.0f);
    EXPECT_EQ(panel->BoxLeft, 0);
    EXPECT_EQ(panel->addNum, 0);
    EXPECT_TRUE(Box(0).IsSelected);
}

TEST_F(PrizePanelTest, ContentThePanelCannotWorkWithIsALoadError) {
    struct Case {
        const char* name;
        const char* box;  // the Prize component's fields
        const char* expected;
    };
    const Case cases[] = {
        {"seven offsets",
         R"("Anim": "Panel/Box", "GemAmount_txt": "Panel/Box",
            "LocalPos": [[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0]])",
         "LocalPos"},
        {"no clips", R"("GemAmount_txt": "Panel/Box")", "Anim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = WriteScene(
            "bad_prize.json",
            std::string(R"({ "type": "Scene", "objects": [ { "name": "Panel", "children": [
                { "name": "Box", "components": [ { "type": "Animation" },
                  { "type": "Text" }, { "type": "Prize", )") +
                c.box + R"( } ] } ] } ] })");
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(scene, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("bad_prize.json"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr::test
