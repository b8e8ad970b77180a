// The installed ad networks, and the idle pair in place until the game installs its own.
#include "platform/ads.h"

namespace sr::ads {

namespace {

// Never finishes initialising, so nothing is ever loaded.
class IdlePrimaryNetwork : public PrimaryAdNetwork {
    // These overrides are private, yet calls made through RewardedAd still reach them, because
    // access is checked on the static type.
    class IdleAd : public RewardedAd {
        void LoadAd(const AdRequest&) override {}
        void Show() override {}
    };

  public:
    void SetRequestConfiguration(const RequestConfiguration&) override {}
    // The completion callback is dropped uncalled, so a caller that waits for it before loading
    // goes on waiting.
    void Initialize(std::function<void(const InitializationStatus&)>) override {}
    // Hands out a real object instead of null, so callers can set events and call LoadAd without a
    // check.
    std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string&) override {
        return std::make_shared<IdleAd>();
    }
};

// Never ready.
class IdleFallbackNetwork : public FallbackAdNetwork {
  public:
    void AddListener(FallbackListener*) override {}
    void RemoveListener(FallbackListener*) override {}
    void Initialize(const std::string&, bool) override {}
    bool IsReady(const std::string&) const override { return false; }
    void Show(const std::string&) override {}
};

// Both pointers start on idle networks and Install replaces null with an idle one, which lets
// Primary and Fallback dereference without a test.
struct Installed {
    std::shared_ptr<PrimaryAdNetwork> primary = std::make_shared<IdlePrimaryNetwork>();
    std::shared_ptr<FallbackAdNetwork> fallback = std::make_shared<IdleFallbackNetwork>();
};

// Built on first use, so code running during static initialisation can ask for a network too.
Installed& State() {
    static Installed installed;
    return installed;
}

}  // namespace

PrimaryAdNetwork& AdNetworks::Primary() {
    return *State().primary;
}

FallbackAdNetwork& AdNetworks::Fallback() {
    return *State().fallback;
}

// References obtained earlier from Primary or Fallback may dangle after this, since the previous
// networks are released here. The swap takes no lock, so keep it off any moment when another
// thread may be asking for a network.
void AdNetworks::Install(std::shared_ptr<PrimaryAdNetwork> primary,
                         std::shared_ptr<FallbackAdNetwork> fallback) {
    State().primary = primary ? std::move(primary) : std::make_shared<IdlePrimaryNetwork>();
    State().fallback = fallback ? std::move(fallback) : std::make_shared<IdleFallbackNetwork>();
}

}  // namespace sr::ads
