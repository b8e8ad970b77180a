// `run`: loads a scene, runs a number of frames at a fixed frame time and reports one JSON line.
#include "run_command.h"

#include <cmath>

#include "game/game_setup.h"
#include "platform/content.h"
#include "platform/log.h"
#include "platform/text_parse.h"

namespace sr {
namespace {

constexpr const char* kUsage =
    "usage: stackrun-sim run SCENE.json --frames N [--dt SECONDS] [--data-dir DIR] [--content "
    "DIR]\n"
    "  Loads SCENE.json (a file path, or a path under content/), runs N frames of DT seconds\n"
    "  (default 1/60) and prints one JSON line: frames, objects, fixed_steps, log_errors.\n";

}  // namespace

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string scene;
    long long frames = -1;
    double dt = 1.0 / 60.0;
    GameOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                err << "stackrun-sim run: " << flag << " needs a value\n";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--frames") {
            auto v = value("--frames");
            if (!v) return 2;
            auto n = ParseWhole<long long>(*v);
            if (!n || *n < 0 || *n > 100000000) {
                err << "stackrun-sim run: --frames must be a whole number from 0, not '" << *v
                    << "'\n";
                return 2;
            }
            frames = *n;
        } else if (a == "--dt") {
            auto v = value("--dt");
            if (!v) return 2;
            auto d = ParseNumber(*v);
            if (!d || !std::isfinite(*d) || *d <= 0 || *d > 1) {
                err << "stackrun-sim run: --dt must be a number of seconds in (0, 1], not '" << *v
                    << "'\n";
                return 2;
            }
            dt = *d;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return 2;
            options.dataDir = *v;
        } else if (a == "--content") {
            auto v = value("--content");
            if (!v) return 2;
            options.contentRoot = *v;
        } else if (!a.empty() && a[0] == '-') {
            err << "stackrun-sim run: unknown option '" << a << "'\n";
            return 2;
        } else if (scene.empty()) {
            scene = a;
        } else {
            err << "stackrun-sim run: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    if (scene.empty()) {
        err << "stackrun-sim run: missing SCENE.json\n" << kUsage;
        return 2;
    }
    if (frames < 0) {
        err << "stackrun-sim run: missing --frames N\n";
        return 2;
    }

    int errorsBefore = Log::ErrorCount();
    World world;
    std::string error;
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
