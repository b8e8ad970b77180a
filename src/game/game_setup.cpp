#include "game/game_setup.h"

#include <cstdlib>

#include "game/game_types.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/engine_types.h"
#include "platform/notifications.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/remote_config.h"
#include "platform/render.h"
#include "ui/setting.h"

namespace sr {

std::filesystem::path ResolveContentRoot(const GameOptions& options) {
    if (!options.contentRoot.empty()) return options.contentRoot;
    if (const char* env = std::getenv("STACKRUN_CONTENT"); env && *env) return env;
    return std::filesystem::path(STACKRUN_SOURCE_DIR) / "content";
}

namespace {

bool AttachAds(World& world, const GameOptions& options, std::string* error) {
    constexpr const char* kSettings = "settings/ad_networks.json";
    ads::AdNetworkSettings settings;
    if (std::filesystem::exists(AssetDatabase::Get().Resolve(kSettings))) {
        try {
            settings = *AssetDatabase::Get().Load<ads::AdNetworkSettings>(kSettings);
        } catch (const ContentError& e) {
            if (error) *error = e.what();
            return false;
        }
    }
    ads::AttachSimulatedAds(world, settings,
                            options.interactive ? ads::AdViewer::Player : settings.headlessViewer);
    return true;
}

// The process-wide services the game installs (remote configuration, reminders) run threads of
// their own. They go with the world that installed them, so their threads are joined before
// `main` returns: a thread still running once the exit handlers start would be using libraries
// (libcurl's TLS library above all) that those handlers are tearing down.
class InstalledServices : public WorldSystem {
  public:
    ~InstalledServices() override {
        if (remote_ && remote::RemoteConfig::Shared() == remote_)
            remote::RemoteConfig::Install(nullptr);
        if (notifications_ && &notify::Notifications::Service() == notifications_.get())
            notify::Notifications::Install(nullptr);
    }

    void Install(std::shared_ptr<remote::RemoteConfigService> service) {
        remote_ = service;
        remote::RemoteConfig::Install(std::move(service));
    }
    void Install(std::shared_ptr<notify::NotificationService> service) {
        notifications_ = service;
        notify::Notifications::Install(std::move(service));
    }

  private:
    std::shared_ptr<remote::RemoteConfigService> remote_;
    std::shared_ptr<notify::NotificationService> notifications_;
};

// Our remote-configuration service over HTTP, when content or the command line names where to
// fetch from; the command line's address wins over the content's.
bool InstallRemoteConfig(InstalledServices& services, const GameOptions& options,
                         std::string* error) {
    constexpr const char* kSettings = "settings/remote_config.json";
    remote::RemoteConfigSettings settings;
    const bool authored = std::filesystem::exists(AssetDatabase::Get().Resolve(kSettings));
    if (!authored && !options.remoteConfigUrl) return true;
    try {
        if (authored)
            settings = *AssetDatabase::Get().Load<remote::RemoteConfigSettings>(kSettings);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return false;
    }
    if (options.remoteConfigUrl) settings.url = *options.remoteConfigUrl;
    services.Install(remote::MakeHttpRemoteConfig(settings));
    return true;
}

}  // namespace

void AddGameOptions(CommandLine& commandLine, GameOptions& options) {
    commandLine
        .Value("--data-dir",
               [&options](const std::string& v) -> std::optional<std::string> {
                   options.dataDir = v;
                   return std::nullopt;
               })
        .Value("--content",
               [&options](const std::string& v) -> std::optional<std::string> {
                   options.contentRoot = v;
                   return std::nullopt;
               })
        .Value("--remote-config", [&options](const std::string& v) -> std::optional<std::string> {
            if (!IsOpenableUrl(v))
                return CommandLine::MustBe("--remote-config", "an http:// or https:// address", v);
            options.remoteConfigUrl = v;
            return std::nullopt;
        });
}

void AddFrameTimeOption(CommandLine& commandLine, double& seconds) {
    commandLine.Number("--dt", seconds, kMinFrameSeconds, kMaxFrameSeconds,
                       "a number of seconds in [0.0001, 1/3]");
}

bool SetupGame(World& world, const GameOptions& options, std::string* error) {
    RegisterEngineTypes();
    RegisterGameTypes();
    // Every game set up starts as a fresh process does: the vibration switch reads as off until
    // a scene's settings component reads it from the store.
    Setting::IsVibrating = false;
    // A player's game draws from an unpredictable seed until a level seeds the generator; a
    // headless run starts from a fixed one, so its panels, prizes and first generated seed
    // repeat from one process to the next.
    if (!options.interactive) Random::InitState(kHeadlessRandomSeed);
    AssetDatabase::Get().SetContentRoot(ResolveContentRoot(options));
    if (options.openPrefs)
        Prefs::Open(options.dataDir ? *options.dataDir : Prefs::DefaultDataDir());
    AttachEngineServices(world);
    RenderSettings::Of(world);
    auto& services = world.AddSystem(std::make_unique<InstalledServices>());
    if (!AttachAds(world, options, error) || !InstallRemoteConfig(services, options, error))
        return false;
    // The desktop game's reminders go to the desktop while it is in the background.
    if (options.interactive && options.openPrefs)
        services.Install(notify::MakeDesktopNotifications(
            options.dataDir ? *options.dataDir : Prefs::DefaultDataDir()));

    std::filesystem::path buildFile = AssetDatabase::Get().Resolve("build.json");
    if (!std::filesystem::exists(buildFile)) return true;  // tools may run single scenes
    try {
        Json build = AssetDatabase::Get().ReadJson("build.json");
        ReadContext ctx("build.json", nullptr);
        std::vector<std::string> scenes;
        if (!build.is_object() || !build.contains("scenes"))
            ctx.Fail("expected {\"scenes\": [...]}");
        for (auto& [key, value] : build.items()) {
            PathScope scope(ctx, key);
            if (key == "scenes") {
                ReadValue(value, scenes, ctx);
            } else if (key == "gravity") {
                // Project-wide physics tuning: a stronger pull keeps hops and falls snappy.
                Vector3 gravity{0.0f};
                ReadValue(value, gravity, ctx);
                PhysicsWorld::Of(world).SetGravity(gravity);
            } else {
                ctx.Fail("unknown key '" + key + "'");
            }
        }
        world.SetBuildList(std::move(scenes));
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

}  // namespace sr
