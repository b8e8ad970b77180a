// Rewarded-video ad networks: the two SDK shapes the game's mediation drives, and the screen on
// which a shown ad plays.
//
// [SECTION] Primary network  - the game creates, loads and shows rewarded-ad objects itself;
//                              the network answers from a thread of its own
// [SECTION] Fallback network - loads on its own; asked whether a placement is ready; reports a
//                              show's result to its listeners on the main thread
// [SECTION] Presenter        - plays a shown ad on screen and says whether it was watched through
// [SECTION] Networks         - the process's installed networks (an engine singleton)
// [SECTION] Simulated        - our own two networks and the in-game ad overlay they play on
//
// The networks installed by default do nothing: the primary never finishes initialising and the
// fallback is never ready. The game installs our simulated networks (ads/simulated_networks.h);
// tests install scriptable doubles.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content.h"

namespace sr {
class World;
}

namespace sr::ads {

// ---------------------------------------------------------------------------------------------
// [SECTION] Primary network
// ---------------------------------------------------------------------------------------------

struct AdError {
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

// Global request settings, installed once before initialisation.
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

// One load request; it carries no options.
struct AdRequest {};

struct InitializationStatus {
    bool ready = false;
};

// The five events of a rewarded-ad object. They are raised on the network's own thread, never
// on the main thread: handlers may only touch thread-safe state. Set them before LoadAd.
struct RewardedAdEvents {
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void(const Reward&)> OnUserEarnedReward;
    std::function<void()> OnAdClosed;
};

// One ad for one ad unit; every load uses a new object. Main-thread calls.
class RewardedAd {
  public:
    virtual ~RewardedAd() = default;
    RewardedAdEvents events;
    virtual void LoadAd(const AdRequest& request) = 0;
    // Plays the loaded ad; a failure arrives as OnAdFailedToShow.
    virtual void Show() = 0;
};

class PrimaryAdNetwork {
  public:
    virtual ~PrimaryAdNetwork() = default;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // `onComplete` runs on the network's thread once the network is set up.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    [[nodiscard]] virtual std::shared_ptr<RewardedAd> CreateRewardedAd(
        const std::string& adUnitId) = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Fallback network
// ---------------------------------------------------------------------------------------------

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// Notifications of the fallback network, on the main thread.
class FallbackListener {
  public:
    virtual ~FallbackListener() = default;
    virtual void OnFallbackAdsReady(const std::string& placementId) = 0;
    virtual void OnFallbackAdsError(const std::string& message) = 0;
    virtual void OnFallbackAdsDidStart(const std::string& placementId) = 0;
    virtual void OnFallbackAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class FallbackAdNetwork {
  public:
    virtual ~FallbackAdNetwork() = default;
    // Listeners are not owned; a listener removes itself before it goes away.
    virtual void AddListener(FallbackListener* listener) = 0;
    virtual void RemoveListener(FallbackListener* listener) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    [[nodiscard]] virtual bool IsReady(const std::string& placementId) const = 0;
    virtual void Show(const std::string& placementId) = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Presenter
// ---------------------------------------------------------------------------------------------

// What the screen shows of one ad.
struct AdCard {
    std::string network;   // which network serves it, shown small in a corner
    std::string headline;  // the card's big line
    float seconds = 5.0f;  // how long it plays before it counts as watched
};

// How one showing ended.
enum class AdOutcome { WatchedThrough, ClosedEarly };

// Plays ads full-screen over the game. Main thread only; `done` runs on the main thread, once.
class AdPresenter {
  public:
    virtual ~AdPresenter() = default;
    virtual void Present(const AdCard& card, std::function<void(AdOutcome)> done) = 0;
    [[nodiscard]] virtual bool Showing() const = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Networks
// ---------------------------------------------------------------------------------------------

class AdNetworks {
  public:
    [[nodiscard]] static PrimaryAdNetwork& Primary();
    [[nodiscard]] static FallbackAdNetwork& Fallback();
    // Installs both networks (null puts back the idle one of that kind).
    static void Install(std::shared_ptr<PrimaryAdNetwork> primary,
                        std::shared_ptr<FallbackAdNetwork> fallback);
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Simulated
// ---------------------------------------------------------------------------------------------

// How one simulated network fills and serves.
struct SimulatedNetworkSettings {
    float fillRate = 1.0f;                    // chance that a load gets an ad, 0..1
    float initSeconds = 0.5f;                 // set-up time (primary)
    float loadSeconds = 1.0f;                 // time a load takes
    int failFirstLoads = 0;                   // that many loads fail with a network error first
    float adSeconds = 5.0f;                   // how long an ad plays before it counts as watched
    std::string headline = "Rewarded video";  // the card's big line
};

// Who watches a shown ad: the player (who closes it), or, in headless runs, a viewer who
// watches every ad through or closes every ad early.
enum class AdViewer { Player, WatchThrough, CloseEarly };

// The simulated networks' settings, content/settings/ad_networks.json:
//     { "type": "AdNetworkSettings", "primary": { "fillRate": 0.8, "loadSeconds": 1.5 },
//       "fallback": { "loadSeconds": 2 }, "headlessViewer": "watch" }
class AdNetworkSettings : public Asset {
  public:
    SimulatedNetworkSettings primary;
    SimulatedNetworkSettings fallback;
    AdViewer headlessViewer = AdViewer::WatchThrough;  // "watch" or "close-early"
    int seed = 1;                 // the networks' own fill draws; the game's generator is untouched
    std::string overlayTemplate;  // the full-screen card shown while an ad plays
};
void RegisterAdTypes();

// Installs our two simulated networks for `world`, playing their ads on an overlay in it, and
// uninstalls them when the world goes. The primary one answers from a thread of its own.
void AttachSimulatedAds(World& world, const AdNetworkSettings& settings, AdViewer viewer);

}  // namespace sr::ads
