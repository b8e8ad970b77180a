// `generate`: loads a generated level scene with a saved seed and reports the track it built.
#include "generate_command.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "level/game_manager.h"
#include "platform/command_line.h"
#include "platform/prefs.h"
#include "sim/play_session.h"
#include "verb_arguments.h"

namespace sr {
namespace {

// Parses the arguments, hands the play session a hook that saves the seed in the preferences,
// loads one scene and copies the track data held by the game manager into a single JSON line. The
// hook must be in the options before the session is built from them, and the manager is looked up
// only once loading has succeeded. Errors go to `err`, so `out` carries nothing but the report or
// the help.
constexpr const char* kUsage =
    "usage: stackrun-sim generate [SCENE.json] --seed S [--content DIR]\n"
    "  Opens SCENE.json (default: the last scene of the build, the generated level) with the\n"
    "  saved seed S and prints one JSON line: scene, seed, slots, divisor, checkpoint_slots\n"
    "  (platform slots before each gate), pieces (template names in the order placed),\n"
    "  no_chance (slots left empty), length (start to finish, anchor to anchor) and\n"
    "  generate_ms (the generator's time).\n";

constexpr const char* kName = "stackrun-sim generate: ";

}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> scenes;
    // Wider than the seed needs: the option's limits keep it within `int`, so the later cast loses
    // nothing, and 3000000000 is refused instead of wrapping to a negative seed.
    long long seed = 0;
    PlayOptions play;
    bool help = false;
    CommandLine cl;
    cl.Help(help)
        .Whole("--seed", seed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
               "a whole number that fits 32 bits")
        .Operands(scenes, 1);
    AddGameOptions(cl, play.game);
    if (auto exit = ParseVerbArguments(cl, args, help, kName, kUsage, out, err)) return *exit;
    std::string error;
    // 0 is a valid seed, so the initial value cannot show that the option was left out.
    if (!cl.Given("--seed")) {
        err << kName << "missing --seed S\n";
        return 2;
    }
    // Set after parsing, so it holds whatever options were given.
    play.game.openPrefs = false;
    play.prepare = [seed] { Prefs::SetInt(GameManager::LevelSeedKey, static_cast<int>(seed)); };
    if (!scenes.empty()) play.scene = scenes.front();
    PlaySession session(play);
    bool loaded = false;
    if (scenes.empty()) {
        loaded = session.LoadBuild(error, -1);
        // Without this frame the manager would be looked up before the scene had loaded.
        if (loaded) session.GetWorld().Frame(static_cast<float>(play.dt));  // the load
    } else {
        loaded = session.Load(error);
    }
    if (!loaded) {
        err << kName << error << "\n";
        return 2;
    }
    GameManager* gm = GameManager::Instance.Get();
    if (!gm || !gm->LevelGeneration) {
        err << kName << (scenes.empty() ? "the build's last scene" : scenes.front())
            << ": its GameManager does not generate its track\n";
        return 2;
    }
    const GeneratedTrack& t = gm->Generated;
    nlohmann::ordered_json j;
    j["scene"] = session.GetWorld().ActiveScenePath();
    j["seed"] = t.seed;
    j["slots"] = t.slots;
    j["divisor"] = t.divisor;
    j["checkpoint_slots"] = t.checkpointSlots;
    j["pieces"] = t.pieces;
    j["no_chance"] = t.noChance;
    // Rounds to three decimals: 12.34567 becomes 12346 after scaling and rounding, then 12.346.
    j["length"] = std::round(t.length * 1000.0) / 1000.0;
    j["generate_ms"] = std::round(t.milliseconds * 1000.0) / 1000.0;
    out << j.dump() << "\n";
    return 0;
}

}  // namespace sr
