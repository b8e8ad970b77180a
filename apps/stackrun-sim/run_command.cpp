// `run`: loads a scene, runs a number of frames at a fixed frame time and reports one JSON line.
#include "run_command.h"

#include "game/game_setup.h"
#include "platform/command_line.h"
#include "platform/content.h"
#include "platform/log.h"

namespace sr {
namespace {

// Sets up the game in a fresh world, loads one scene, advances it by a fixed number of equal
// frames and prints the counters as one JSON line. No input is fed in, so the scene runs on its
// own. Missing arguments and a failed setup or load end with code 2 before any frame is run.
constexpr const char* kUsage =
    "usage: stackrun-sim run SCENE.json --frames N [--dt SECONDS] [--data-dir DIR] [--content "
    "DIR]\n"
    "  Loads SCENE.json (a file path, or a path under content/), runs N frames of DT seconds\n"
    "  (default 1/60) and prints one JSON line: frames, objects, fixed_steps, log_errors.\n";

}  // namespace

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> scenes;
    // -1 marks a missing option, since 0 is allowed: it loads the scene and reports without
    // running a frame.
    long long frames = -1;
    double dt = 1.0 / 60.0;
    GameOptions options;
    bool help = false;
    CommandLine cl;
    cl.Help(help)
        .Whole("--frames", frames, 0, 100000000, "a whole number from 0")
        .Operands(scenes, 1);
    AddFrameTimeOption(cl, dt);
    AddGameOptions(cl, options);
    std::string parseError;
    if (!cl.Parse(args, parseError)) {
        err << "stackrun-sim run: " << parseError << "\n";
        return 2;
    }
    if (help) {
        out << kUsage;
        return 0;
    }
    if (scenes.empty()) {
        err << "stackrun-sim run: missing SCENE.json\n" << kUsage;
        return 2;
    }
    const std::string& scene = scenes.front();
    if (frames < 0) {
        err << "stackrun-sim run: missing --frames N\n";
        return 2;
    }

    // Taken before setup, so errors logged during setup and loading count as well as those from
    // the frames.
    int errorsBefore = Log::ErrorCount();
    World world;
    std::string error;
    // Setup must succeed before the scene is loaded. Both fill the same `error`, so one message
    // serves either failure.
    if (!SetupGame(world, options, &error) || !world.LoadSceneNow(scene, &error)) {
        err << "stackrun-sim run: " << error << "\n";
        return 2;
    }
    for (long long f = 0; f < frames; ++f) world.Frame(static_cast<float>(dt));

    Json report{{"frames", frames},
                {"objects", world.ObjectCount()},
                {"fixed_steps", world.Time().fixedStepCount},
                {"seconds", world.Time().time},
                {"log_errors", Log::ErrorCount() - errorsBefore}};
    out << report.dump() << "\n";
    return 0;
}

}  // namespace sr
