#include "services/ads/quorvel_ad_manager.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "platform/log.h"
#include "services/ads/scripted_ad_networks.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

// The services template's ad objects, driven by scripted networks.
class AdMediationTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        ads::AdNetworks::Install(primary, fallback);
    }
    void TearDown() override { ads::AdNetworks::Install(nullptr, nullptr); }

    void LoadServices() {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(WriteScene("ads.json", R"({"type": "Scene", "objects": [
                {"template": "templates/services.json"}]})"),
                                       &error))
            << error;
        world.Frame(kFrame);  // starts: the networks are set up
    }
    // Initialised, with the first load out.
    void LoadServicesAndInitialise() {
        LoadServices();
        primary->FinishInitialising();
        world.Frame(kFrame);
        ASSERT_EQ(primary->ads.size(), 1u);
    }
    PrimaryAdsEngine& Primary() { return *Find<PrimaryAdsEngine>("Primary"); }
    std::function<void()> CountingReward() {
        return [this] {
            ++rewards;
            rewardThread = std::this_thread::get_id();
        };
    }

    std::shared_ptr<ScriptedPrimaryNetwork> primary = std::make_shared<ScriptedPrimaryNetwork>();
    std::shared_ptr<ScriptedFallbackNetwork> fallback = std::make_shared<ScriptedFallbackNetwork>();
    int rewards = 0;
    std::thread::id rewardThread;
};

TEST_F(AdMediationTest, WrappersSetUpTheirNetworksFromTheTemplatesSettings) {
    LoadServices();
    EXPECT_EQ(primary->config.testDeviceIds.size(), 1u);
    EXPECT_EQ(fallback->gameId, "stackrun-desktop");
    EXPECT_TRUE(fallback->testMode);
    ASSERT_EQ(fallback->listeners.size(), 1u);
    EXPECT_TRUE(Find<QuorvelAdManager>("Ads")->initialized);
    EXPECT_EQ(QuorvelAdManager::Instance.Get(), Find<QuorvelAdManager>("Ads"));

    // Nothing loads before the network says it is initialised.
    Frames(300);
    EXPECT_TRUE(primary->ads.empty());
    // The first frame after it does (the timer starts full), for the template's ad unit.
    primary->FinishInitialising();
    world.Frame(kFrame);
    ASSERT_EQ(primary->ads.size(), 1u);
    EXPECT_EQ(primary->adUnitIds.front(), "stackrun-rewarded-main");
    EXPECT_EQ(primary->Latest().loads, 1);
    EXPECT_EQ(Primary().rewardedState.load(), AdsState::Loading);

    // The services survive a scene load, and the wrapper leaves its network when it goes.
    ASSERT_TRUE(world.LoadSceneNow(WriteScene("next.json", R"({"type": "Scene", "objects": []})"),
                                   nullptr));
    EXPECT_NE(Find<PrimaryAdsEngine>("Primary"), nullptr);
    world.Destroy(*world.Find("Services"));
    world.Frame(kFrame);
    EXPECT_TRUE(fallback->listeners.empty());
}

// Every scene carries the services template; only the first copy lives on.
TEST_F(AdMediationTest, ServicesFromLaterScenesDoNotPileUp) {
    LoadServicesAndInitialise();
    QuorvelAdManager* front = QuorvelAdManager::Instance.Get();
    for (int level = 0; level < 3; ++level) {
        LoadServices();
        EXPECT_EQ(world.FindObjectsOfType<PrimaryAdsEngine>().size(), 1u);
        EXPECT_EQ(world.FindObjectsOfType<QuorvelAdManager>().size(), 1u);
        EXPECT_EQ(world.FindObjectsOfType<FallbackAdsEngine>().size(), 1u);
    }
    EXPECT_EQ(QuorvelAdManager::Instance.Get(), front);
    EXPECT_EQ(fallback->listeners.size(), 1u);
    EXPECT_EQ(primary->ads.size(), 1u);  // no second wrapper loading ads of its own
}

TEST_F(AdMediationTest, PrimaryAdPaysOnTheMainThreadOnceTheRewardIsEarned) {
    LoadServicesAndInitialise();
    primary->Loaded();
    EXPECT_TRUE(QuorvelAdManager::IsRewardedAdReady());
    fallback->ready = true;  // the primary goes first whenever it is ready

    QuorvelAdManager::ShowRewardedAd(CountingReward());
    EXPECT_EQ(primary->Latest().shows, 1);
    EXPECT_TRUE(fallback->shown.empty());
    EXPECT_EQ(Primary().rewardedState.load(), AdsState::Ready);  // until an event says otherwise

    primary->EarnedReward();
    EXPECT_EQ(rewards, 0);  // handed to the main thread, not run on the network's
    EXPECT_EQ(Primary().rewardedState.load(), AdsState::None);
    world.Frame(kFrame);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardThread, std::this_thread::get_id());

    // The close that follows, or a repeated event, pays nothing more.
    primary->Closed();
    primary->EarnedReward();
    Frames(3);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdMediationTest, ClosingOrFailingToShowPaysNothingAndFreesTheSlot) {
    struct Case {
        const char* name;
        void (ScriptedPrimaryNetwork::*event)();
    };
    for (Case c : {Case{"closed early", &ScriptedPrimaryNetwork::Closed},
                   Case{"failed to show", &ScriptedPrimaryNetwork::FailedToShow}}) {
        SCOPED_TRACE(c.name);
        LoadServicesAndInitialise();
        primary->Loaded();
        fallback->ready = true;
        QuorvelAdManager::ShowRewardedAd(CountingReward());
        ((*primary).*c.event)();
        Seconds(1.0f);
        EXPECT_EQ(rewards, 0);
        EXPECT_TRUE(fallback->shown.empty());  // a failed show does not fall back
        EXPECT_EQ(Primary().rewardedState.load(), AdsState::None);
        // A fresh set of services and networks for the next case.
        world.Destroy(*world.Find("Services"));
        world.Frame(kFrame);
        primary = std::make_shared<ScriptedPrimaryNetwork>();
        fallback = std::make_shared<ScriptedFallbackNetwork>();
        ads::AdNetworks::Install(primary, fallback);
    }
}

TEST_F(AdMediationTest, FallbackShowsWhenThePrimaryIsNotReadyAndPaysOnlyWhenFinished) {
    LoadServicesAndInitialise();  // the primary is still loading
    fallback->ready = true;
    EXPECT_TRUE(QuorvelAdManager::IsRewardedAdReady());
    QuorvelAdManager::ShowRewardedAd(CountingReward());
    EXPECT_EQ(primary->Latest().shows, 0);
    EXPECT_EQ(fallback->shown, std::vector<std::string>{"rewardedVideo"});

    fallback->Finish("rewardedVideo", ads::ShowResult::Skipped);
    fallback->Finish("rewardedVideo", ads::ShowResult::Failed);
    fallback->Finish("interstitial", ads::ShowResult::Finished);
    EXPECT_EQ(rewards, 0);
    fallback->Finish("rewardedVideo", ads::ShowResult::Finished);
    EXPECT_EQ(rewards, 1);
    fallback->Finish("rewardedVideo", ads::ShowResult::Finished);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdMediationTest, WithNothingReadyThePlayerIsToldAndNothingShows) {
    LoadServicesAndInitialise();
    LogCapture log;
    EXPECT_FALSE(QuorvelAdManager::IsRewardedAdReady());
    QuorvelAdManager::ShowRewardedAd(CountingReward());
    EXPECT_TRUE(log.HasInfo(">>> Toast adNotReady"));  // no interface: said in the log
    int notices = 0;
    // The game's own hook goes back afterwards: later tests in this process tell through it.
    auto gameNotice = std::exchange(QuorvelAdManager::AdNotReadyNotice, [&] { ++notices; });
    QuorvelAdManager::ShowRewardedAd(CountingReward());
    QuorvelAdManager::AdNotReadyNotice = std::move(gameNotice);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(primary->Latest().shows, 0);
    EXPECT_TRUE(fallback->shown.empty());
    Frames(3);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdMediationTest, WithoutAFrontTheCallIsAnErrorAndNoToast) {
    LogCapture log;
    QuorvelAdManager::Instance.Reset();
    QuorvelAdManager::ShowRewardedAd(CountingReward());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Quorvel not initialized!"});
    EXPECT_FALSE(log.HasInfo(">>> Toast adNotReady"));
    EXPECT_FALSE(QuorvelAdManager::IsRewardedAdReady());
}

TEST_F(AdMediationTest, AFailedLoadIsLoggedAndRetriedAtTheNextTick) {
    LoadServicesAndInitialise();
    LogCapture log;
    primary->FailedToLoad("No fill");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{">>>>>>>> No fill"});
    EXPECT_EQ(Primary().rewardedState.load(), AdsState::None);
    // Binary-exact frame times: 2.875 s of frames start nothing, the frame reaching 3 s does.
    Frames(11, 0.25f);
    Frames(1, 0.125f);
    EXPECT_EQ(primary->ads.size(), 1u);
    Frames(1, 0.125f);
    ASSERT_EQ(primary->ads.size(), 2u);  // a new ad object for every load
    EXPECT_EQ(primary->Latest().loads, 1);

    // A ready ad is left alone by later ticks.
    primary->Loaded();
    Seconds(10.0f);
    EXPECT_EQ(primary->ads.size(), 2u);

    // A close from an older ad while a newer load is out still frees the slot; the next tick
    // loads again.
    primary->ads.front()->events.OnAdClosed();
    EXPECT_EQ(Primary().rewardedState.load(), AdsState::None);
    Seconds(3.1f);
    EXPECT_EQ(primary->ads.size(), 3u);
}

TEST_F(AdMediationTest, EventsArrivingAfterTheWrapperIsGoneDoNothing) {
    LoadServicesAndInitialise();
    primary->Loaded();
    QuorvelAdManager::ShowRewardedAd(CountingReward());
    std::shared_ptr<ScriptedPrimaryNetwork::Ad> ad = primary->ads.back();
    world.Destroy(*world.Find("Services"));
    world.Frame(kFrame);
    ScriptedPrimaryNetwork::OnNetworkThread([&] {
        ad->events.OnUserEarnedReward({"coins", 1.0});
        ad->events.OnAdClosed();
    });
    world.Frame(kFrame);
    EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace sr::test
