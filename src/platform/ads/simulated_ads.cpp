// Wires the simulated networks to a world, and reads their settings from content.
#include "platform/ads/ad_overlay.h"
#include "platform/ads/simulated_networks.h"
#include "platform/scene.h"

namespace sr::ads {

namespace {

// Owns the presenter and both networks for as long as the world keeps this system. The networks
// hold the presenter only weakly, so this is the reference that keeps it alive.
class SimulatedAds : public WorldSystem {
  public:
    // The fallback is seeded one higher because an equal seed would give both generators the same
    // sequence.
    SimulatedAds(World& world, const AdNetworkSettings& settings, AdViewer viewer)
        : presenter_(std::make_shared<AdOverlayPresenter>(world, viewer, settings.overlayTemplate)),
          primary_(std::make_shared<SimulatedPrimaryNetwork>(settings.primary, settings.seed,
                                                             presenter_)),
          fallback_(std::make_shared<SimulatedFallbackNetwork>(settings.fallback, settings.seed + 1,
                                                               presenter_)) {
        AdNetworks::Install(primary_, fallback_);
    }
    ~SimulatedAds() override {
        // Networks installed since by someone else are left alone. Comparing the primary is enough
        // to tell, as Install replaces both together.
        if (&AdNetworks::Primary() == primary_.get()) AdNetworks::Install(nullptr, nullptr);
    }

  private:
    // Declared first because members are initialised in this order and both networks are built
    // from it.
    std::shared_ptr<AdOverlayPresenter> presenter_;
    std::shared_ptr<SimulatedPrimaryNetwork> primary_;
    std::shared_ptr<SimulatedFallbackNetwork> fallback_;
};

void ReadNetwork(const Json& j, SimulatedNetworkSettings& s, ReadContext& ctx) {
    ReadRecord(j, ctx, "a network's settings",
               {{"fillRate", Into(s.fillRate, ctx)},
                {"initSeconds", Into(s.initSeconds, ctx)},
                {"loadSeconds", Into(s.loadSeconds, ctx)},
                {"failFirstLoads", Into(s.failFirstLoads, ctx)},
                {"adSeconds", Into(s.adSeconds, ctx)},
                {"headline", Into(s.headline, ctx)}});
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(s.fillRate >= 0.0f && s.fillRate <= 1.0f)) ctx.Fail("fillRate must lie in 0..1");
    // Zero is refused because such an ad would count as watched from its first frame; 120 itself
    // is accepted.
    if (!(s.adSeconds > 0.0f && s.adSeconds <= 120.0f)) ctx.Fail("adSeconds must lie in (0, 120]");
}

}  // namespace

// The world takes ownership of the system. The settings are copied into the networks and the
// presenter, so the caller's object may go afterwards.
void AttachSimulatedAds(World& world, const AdNetworkSettings& settings, AdViewer viewer) {
    world.AddSystem(std::make_unique<SimulatedAds>(world, settings, viewer));
}

void RegisterAdTypes() {
    TypeRegistry::Get().Register<AdNetworkSettings>(
        "AdNetworkSettings", [](TypeBuilder<AdNetworkSettings>& t) {
            t.FieldFn("primary", [](AdNetworkSettings& s, const Json& j,
                                    ReadContext& ctx) { ReadNetwork(j, s.primary, ctx); })
                .FieldFn("fallback", [](AdNetworkSettings& s, const Json& j,
                                        ReadContext& ctx) { ReadNetwork(j, s.fallback, ctx); })
                .FieldFn("headlessViewer",
                         [](AdNetworkSettings& s, const Json& j, ReadContext& ctx) {
                             std::string v;
                             ReadValue(j, v, ctx);
                             // Only the two headless viewers can be named here; Player is refused
                             // like any unknown word.
                             if (v == "watch")
                                 s.headlessViewer = AdViewer::WatchThrough;
                             else if (v == "close-early")
                                 s.headlessViewer = AdViewer::CloseEarly;
                             else
                                 ctx.Fail("expected \"watch\" or \"close-early\"");
                         })
                .Field("seed", &AdNetworkSettings::seed)
                .FieldFn("overlayTemplate",
                         [](AdNetworkSettings& s, const Json& j, ReadContext& ctx) {
                             std::shared_ptr<Template> tmpl;
                             ReadValue(j, tmpl, ctx);  // checked now, so a bad card fails the load
                             // Only the path is kept. The template read above is dropped, and the
                             // presenter loads it by this path for each ad it shows.
                             s.overlayTemplate = j.get<std::string>();
                         });
        });
    // Registered so that a card template can carry the component and fill its references by these
    // names. Close is registered as an operation, which lets it be called by name.
    TypeRegistry::Get().Register<AdOverlay>("AdOverlay", [](TypeBuilder<AdOverlay>& t) {
        t.Field("Card", &AdOverlay::Card)
            .Field("Headline", &AdOverlay::Headline)
            .Field("Network", &AdOverlay::Network)
            .Field("Countdown", &AdOverlay::Countdown)
            .Field("CloseLabel", &AdOverlay::CloseLabel)
            .Field("CloseButton", &AdOverlay::CloseButton)
            .Field("closeGuard", &AdOverlay::closeGuard)
            .Call("Close", &AdOverlay::Close);
    });
}

}  // namespace sr::ads
