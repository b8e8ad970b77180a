// Wires the engine and the game together for both executables: types registered, content root,
// saved progress opened, engine services attached to the world, the build list read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/scene.h"

namespace sr {

struct GameOptions {
    std::filesystem::path contentRoot;  // empty: $STACKRUN_CONTENT, else the source tree's content/
    std::optional<std::filesystem::path> dataDir;  // empty: the user data directory
    bool openPrefs = true;
    // Where to fetch remote values from instead of the url of content/settings/remote_config.json
    // (`--remote-config URL`), for trying a local server's overrides.
    std::optional<std::string> remoteConfigUrl;
    // The desktop game: the player watches and closes shown ads, and reminders go to the
    // desktop's notification service. Otherwise (headless) the viewer of
    // content/settings/ad_networks.json watches ads and no reminders are shown.
    bool interactive = false;
};

// The shared generator's seed in a headless game until a level seeds it.
inline constexpr int kHeadlessRandomSeed = 0;

// The headless tools' shared flags: `--content DIR`, `--data-dir DIR` and `--remote-config URL`
// into `options`.
void AddGameOptions(CommandLine& commandLine, GameOptions& options);

// `--dt SECONDS`, the fixed frame time of a headless run: one range for every verb. Longer
// frames would only be clamped by the world (at most 1/3 s of game time per frame).
inline constexpr double kMinFrameSeconds = 1e-4;
inline constexpr double kMaxFrameSeconds = 1.0 / 3.0;
void AddFrameTimeOption(CommandLine& commandLine, double& seconds);

// The content root the options name, or the default one.
std::filesystem::path ResolveContentRoot(const GameOptions& options);

// Registers types, sets the content root, opens the preference store and attaches the engine
// services to `world`, with our simulated ad networks. Returns false with a message naming the file
// when the build list in content/build.json cannot be read.
bool SetupGame(World& world, const GameOptions& options, std::string* error);

}  // namespace sr
