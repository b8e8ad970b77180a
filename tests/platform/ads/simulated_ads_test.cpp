// The game's ad mediation over our simulated networks: loads answered from the primary
// network's thread, ads played on the overlay, rewards only for ads watched through.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ads.h"
#include "platform/ads/ad_overlay.h"
#include "platform/log.h"
#include "services/ads/quorvel_ad_manager.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

// Runs the ad manager against simulated networks inside a loaded scene. A test fills in settings,
// then calls Start, which attaches the networks with a chosen kind of viewer before it loads the
// services template. From there the test steps frames until an ad is ready, shows it with a
// callback that raises the reward count, and watches the overlay, the time scale and that count.
// Results are polled over frames because load answers arrive from another thread.
class SimulatedAdsTest : public GameSceneTest {
  protected:
    // Takes both networks out again so the next test does not start with this one's.
    void TearDown() override { ads::AdNetworks::Install(nullptr, nullptr); }

    // With no start-up or load delay, only the fill rate decides the outcome: 1 fills each load
    // and 0 none. The two-second ad leaves room to close it both before and after its countdown.
    static ads::SimulatedNetworkSettings Quick(float fillRate) {
        ads::SimulatedNetworkSettings s;
        s.fillRate = fillRate;
        s.initSeconds = 0.0f;
        s.loadSeconds = 0.0f;
        s.adSeconds = 2.0f;
        return s;
    }
    void Start(ads::AdViewer viewer) {
        ads::AttachSimulatedAds(world, settings, viewer);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(WriteScene("sim_ads.json", R"({"type": "Scene", "objects": [
            {"template": "templates/services.json"}]})"),
                                       &error))
            << error;
    }
    // Looked up afresh on each call, because the overlay goes away when the ad ends and a kept
    // pointer would dangle. Null means no ad is on screen.
    ads::AdOverlay* Overlay() { return Find<ads::AdOverlay>("Ad Overlay"); }

    // Must be filled in before Start, which hands it to the networks.
    ads::AdNetworkSettings settings{};
    int rewards = 0;
};

TEST_F(SimulatedAdsTest, AnAdWatchedThroughPaysOnceAndTheGameStandsStillMeanwhile) {
    settings.primary = Quick(1.0f);
    settings.fallback = Quick(0.0f);
    Start(ads::AdViewer::WatchThrough);
    ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));

    QuorvelAdManager::ShowRewardedAd([this] { ++rewards; });
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(world.Time().timeScale, 0.0f);
    EXPECT_EQ(Overlay()->card.headline, "Rewarded video");
    EXPECT_EQ(Overlay()->card.network, "Test ad");  // the template names a test device

    ASSERT_TRUE(FramesUntil([&] { return rewards > 0; }));
    EXPECT_EQ(Overlay(), nullptr);  // gone once it has played
    EXPECT_EQ(world.Time().timeScale, 1.0f);
    // The next ad loads on its own, and this one pays no more.
    ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));
    // Ten more frames give a second, unwanted callback time to show up before the count is
    // checked.
    Frames(10);
    EXPECT_EQ(rewards, 1);
}

TEST_F(SimulatedAdsTest, AnAdClosedEarlyPaysNothing) {
    settings.primary = Quick(1.0f);
    settings.fallback = Quick(1.0f);
    Start(ads::AdViewer::CloseEarly);
    // Waits on the primary engine itself: the fallback fills too in this test, so the manager
    // could report ready before the primary has an ad.
    ASSERT_TRUE(FramesUntil([this] {
        return Find<PrimaryAdsEngine>("Primary")->rewardedState.load() == AdsState::Ready;
    }));
    QuorvelAdManager::ShowRewardedAd([this] { ++rewards; });
    ASSERT_TRUE(FramesUntil([this] { return Overlay() == nullptr; }));
    // Leaving Ready shows that the engine has moved on from the closed ad; checking the rewards
    // before that could pass too early.
    ASSERT_TRUE(FramesUntil([this] {
        return Find<PrimaryAdsEngine>("Primary")->rewardedState.load() != AdsState::Ready;
    }));
    Frames(30);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(world.Time().timeScale, 1.0f);

    // Same for the fallback network's ad, shown while the primary one reloads.
    Find<PrimaryAdsEngine>("Primary")->SetEnabled(false);
    // With the primary disabled, the ad that becomes ready has to come from the fallback.
    ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));
    QuorvelAdManager::ShowRewardedAd([this] { ++rewards; });
    ASSERT_NE(Overlay(), nullptr);
    ASSERT_TRUE(FramesUntil([this] { return Overlay() == nullptr; }));
    Frames(5);
    EXPECT_EQ(rewards, 0);
}

TEST_F(SimulatedAdsTest, WhenThePrimaryNeverFillsTheFallbackServesAndTheFailuresAreLogged) {
    settings.primary = Quick(0.0f);
    // The first load fails as a network error and later ones meet the zero fill rate, so the log
    // gets two different messages in a known order.
    settings.primary.failFirstLoads = 1;
    settings.fallback = Quick(1.0f);
    LogCapture log;
    Start(ads::AdViewer::WatchThrough);
    ASSERT_TRUE(FramesUntil([&] { return log.Errors().size() >= 2; }));  // two ticks apart
    EXPECT_EQ(log.Errors()[0], ">>>>>>>> Network error: the ad server did not answer");
    EXPECT_EQ(log.Errors()[1], ">>>>>>>> No fill");

    ASSERT_TRUE(QuorvelAdManager::IsRewardedAdReady());
    QuorvelAdManager::ShowRewardedAd([this] { ++rewards; });
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Overlay()->card.network, "Test ad");  // the template's fallback is in test mode
    ASSERT_TRUE(FramesUntil([&] { return rewards > 0; }));
    Frames(5);
    EXPECT_EQ(rewards, 1);
}

TEST_F(SimulatedAdsTest, ThePlayerEarnsTheRewardOnlyByClosingAfterTheCountdown) {
    settings.primary = Quick(1.0f);
    settings.fallback = Quick(0.0f);
    Start(ads::AdViewer::Player);
    ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));
    // The order matters because the reward count carries over: closing at 1.0 of 2.0 seconds
    // leaves it at 0, then closing at 2.1 raises it to 1.
    for (bool waitOut : {false, true}) {
        SCOPED_TRACE(waitOut ? "closed after the countdown" : "closed during the countdown");
        // The second pass needs a newly loaded ad, as the first pass used up the one before.
        ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));
        QuorvelAdManager::ShowRewardedAd([this] { ++rewards; });
        ASSERT_NE(Overlay(), nullptr);
        Seconds(waitOut ? 2.1f : 1.0f);  // unscaled time counts while the game stands still
        ASSERT_NE(Overlay(), nullptr);   // the player closes it; it never closes itself
        EXPECT_EQ(Overlay()->SecondsLeft() == 0.0f, waitOut);
        Overlay()->Close();
        // Closing only starts the hand-over; the engine must leave Ready before the reward count
        // means anything.
        ASSERT_TRUE(FramesUntil([&] {
            return Find<PrimaryAdsEngine>("Primary")->rewardedState.load() != AdsState::Ready;
        }));
        Frames(3);
        EXPECT_EQ(rewards, waitOut ? 1 : 0);
    }
}

}  // namespace
}  // namespace sr::test
