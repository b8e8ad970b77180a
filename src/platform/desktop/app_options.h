// The desktop game's command line: what to load, the window, and the scripted capture and
// measurement modes (a fixed frame time, optional recorded input, a PNG of the last frame, a
// JSON report of frame timings).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sr {

struct AppOptions {
    std::string scene;                           // empty: the build list's first scene
    std::optional<std::string> dataDir;          // saved progress folder
    std::optional<std::string> contentDir;       // content root
    std::optional<std::string> remoteConfigUrl;  // remote values from here instead of content's
    bool vsync = false;
    bool fullscreen = false;
    int width = 540;  // portrait, like the phones the game is made for
    int height = 960;
    long long frames = -1;       // > 0: run this many frames at a fixed frame time, then exit
    std::string screenshotPath;  // PNG of the last frame (needs frames)
    std::string inputPath;       // recorded pointer input (needs frames)
    std::string statsPath;       // JSON frame-time report at exit, "-" for stdout
    bool help = false;

    // Scripted runs step the game at this fixed frame time so they are reproducible.
    static constexpr double kFixedFrameSeconds = 1.0 / 60.0;
    [[nodiscard]] bool Scripted() const { return frames > 0; }
};

// The usage text printed by --help.
[[nodiscard]] const char* AppUsage();

// Parses the arguments after the program name. On a bad argument returns nothing and puts a
// one-line message in `error`.
[[nodiscard]] std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                                        std::string& error);

}  // namespace sr
