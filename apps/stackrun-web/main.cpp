// stackrun for the web: the game set up on the engine's web loop. The page (shell.html) passes
// its query as arguments: `--scene FILE` opens a scene instead of the build list's first, and
// `--input FILE` replays a recorded input file at the fixed frame time (the page fetches it).
// Content comes preloaded under /content; saved progress lives in /data, kept in IndexedDB.
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "platform/log.h"
#include "platform/web/web_app.h"

int main(int argc, char** argv) {
    sr::WebAppOptions options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--scene")
            options.scene = args[i + 1];
        else if (args[i] == "--input")
            options.inputPath = args[i + 1];
        else
            sr::Log::Error("stackrun: unknown page option " + args[i] + " (ignored)");
    }
    const std::filesystem::path dataDir = options.dataDir;
    sr::WebAppHooks hooks;
    hooks.setup = [dataDir](sr::World& world, std::string& error) {
        sr::GameOptions game;
        game.contentRoot = "/content";
        game.dataDir = dataDir;
        return sr::SetupGame(world, game, &error);
    };
    sr::RunWebApp(std::move(options), std::move(hooks));
    return 0;
}
