// `play`: reads the arguments and plays one run through the headless-play library.
#include "play_command.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <tuple>

#include "game/game_setup.h"
#include "platform/command_line.h"
#include "platform/input_script.h"
#include "platform/text_parse.h"
#include "sim/bot.h"
#include "sim/level_run.h"
#include "sim/play_session.h"
#include "sim/resident_memory.h"
#include "verb_arguments.h"

namespace sr {
namespace {

// Turns the command line into play options and then takes one of two paths. With `--level`, the
// build is played by a bot over one or more runs, and each finished run is printed through a
// callback. Otherwise one named scene is played with an input source, either a bot or a recorded
// script, and one report is printed at the end. Both paths share the options parsed at the top,
// and the checks between them reject combinations that belong to the other path. Optional record
// and trace files are opened before the run and flushed after it, before the report is printed.
constexpr const char* kUsage =
    "usage: stackrun-sim play SCENE.json [--bot center|greedy | --input FILE] [--max-seconds S]\n"
    "                         [--dt SECONDS] [--data-dir DIR] [--content DIR] [--record FILE]\n"
    "                         [--trace FILE] [--after-run none|next|restart|double]\n"
    "  Loads SCENE.json (a file path, or a path under content/), presses the first touch and\n"
    "  plays until the win or lose panel is asked for, or S seconds of game time (default 120)\n"
    "  have passed, at a fixed frame time (default 1/60 s). Prints one JSON line: outcome\n"
    "  (win, death, timeout), multiplier, run_gems, boxes_collected, boxes_lost (wall, lava,\n"
    "  finish), max_stack, seconds, frames, sounds (plays by clip), vibrations, gem_balance (the\n"
    "  wallet as shown at the end) and gem_saved (the saved \"Gem\" at the end).\n"
    "  --bot center     never steers (the default)\n"
    "  --bot greedy     steers towards loose boxes and gems, away from walls and lava\n"
    "  --input FILE     replays rows 'time_seconds x_pixels y_pixels down|held|up'\n"
    "  --record FILE    writes the run's input in that format\n"
    "  --trace FILE     writes one JSON line per fixed step and one per game event\n"
    "  --data-dir DIR   saved progress to use (default: a fresh store in memory)\n"
    "  --after-run WHAT what the bot taps on the result panel, by the controls' paths:\n"
    "                   none (default): nothing, the report is taken as the panel opens;\n"
    "                   next: the win panel's next (or prize) button, the lose panel's skip;\n"
    "                   restart: the lose panel's restart; double: the win panel's double\n"
    "                   reward, watched through, then next. It waits for the panel's gems\n"
    "                   and videos before each tap.\n"
    "\n"
    "usage: stackrun-sim play --level N [--levels K] [--bot greedy|center] [--data-dir DIR]\n"
    "                         [--remote-config URL]\n"
    "  Plays the build as a player would: from the boot scene with \"CurrentLevel\" saved as N\n"
    "  (a saved seed is used), one run per level (bot default greedy), then on through the\n"
    "  result panel's way out: the next level after a win, the same level after a death, for\n"
    "  K runs in all (default 1). Prints one JSON line per run: level, scene, seed (null in a\n"
    "  hand-made scene), theme, rig (the character rig the run used), outcome, multiplier,\n"
    "  seconds, gems, wallet and saved_level (the saved level after the way out).\n"
    "  --memory             adds rss_kb, the process's resident memory after the run (for\n"
    "                       soak runs: bench/level_soak.sh)\n"
    "  --remote-config URL  fetches remote values from URL instead of the address in\n"
    "                       content/settings/remote_config.json\n";

constexpr const char* kName = "stackrun-sim play: ";

}  // namespace

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions play;
    // Starts closed and is switched on after parsing if a data folder was given, so a plain run
    // leaves saved progress on disk alone.
    play.game.openPrefs = false;
    std::string bot = "center";
    std::string afterRun = "none";
    std::optional<std::string> inputFile, recordFile, traceFile;
    std::vector<std::string> scenes;
    bool help = false, memory = false;
    // Both are parsed as `long long`, but the option limits keep them within `int`, so the casts
    // further down lose nothing.
    long long level = 0, levels = 1;
    CommandLine cl;
    cl.Help(help)
        .Choice("--bot", bot, BotNames(), "bot")
        .Text("--input", inputFile)
        .Text("--record", recordFile)
        .Text("--trace", traceFile)
        .Choice("--after-run", afterRun, AfterRunNames(), "result panel choice")
        .Value("--max-seconds",
               [&play](const std::string& v) -> std::optional<std::string> {
                   // The finite test is needed for NaN, which would pass both comparisons because
                   // each is false for it. 0 is refused and exactly 86400 is accepted.
                   auto s = ParseNumber(v);
                   if (!s || !std::isfinite(*s) || *s <= 0.0 || *s > 86400.0)
                       return CommandLine::MustBe("--max-seconds",
                                                  "a number of seconds in (0, 86400]", v);
                   play.maxSeconds = *s;
                   return std::nullopt;
               })
        .Whole("--level", level, 1, 2147483647, "a level number from 1")
        .Whole("--levels", levels, 1, 100000, "a whole number from 1")
        .Flag("--memory", memory)
        .Operands(scenes, 1);
    AddFrameTimeOption(cl, play.dt);
    AddGameOptions(cl, play.game);
    if (auto exit = ParseVerbArguments(cl, args, help, kName, kUsage, out, err)) return *exit;
    std::string error;
    // Saved progress is only touched when a folder is named.
    if (play.game.dataDir) play.game.openPrefs = true;
    // Tested by presence, and handled before the scene checks, because this path needs no scene
    // operand.
    if (cl.Given("--level")) {
        // These options describe a single scene run. They are refused here rather than silently
        // ignored, since nothing below this point in the branch would read them.
        if (!scenes.empty() || inputFile || recordFile || traceFile || cl.Given("--after-run")) {
            err << kName
                << "--level plays the build with a bot: no SCENE.json, --input, --record, "
                   "--trace or --after-run\n";
            return 2;
        }
        LevelRunOptions run;
        run.play = play;
        // The variable already holds "center", the default for a single scene, so only the
        // presence of the option tells a chosen bot from the default. Without `--bot`, this path
        // plays greedy.
        run.bot = cl.Given("--bot") ? bot : "greedy";
        run.level = static_cast<int>(level);
        run.levels = static_cast<int>(levels);
        const bool played = PlayLevels(
            run,
            [&out, memory](const LevelRunReport& r) {
                nlohmann::ordered_json line = r.ToJson();
                // Falls back to 0 when the memory size cannot be read, so the field is present in
                // every line printed with `--memory`.
                if (memory) line["rss_kb"] = ResidentKilobytes().value_or(0);
                // Flushed for each report, so a reader of a long series gets each line as its run
                // is reported, and lines already printed survive if the process is stopped later.
                out << line.dump() << "\n" << std::flush;
            },
            error);
        if (!played) {
            err << kName << error << "\n";
            return 2;
        }
        return 0;
    }
    // The `--level` branch has returned by now, so either option here lacks its partner. If both
    // were given, the message names `--memory`.
    if (cl.Given("--levels") || memory) {
        err << kName << (memory ? "--memory" : "--levels") << " goes with --level N\n";
        return 2;
    }
    if (scenes.empty()) {
        err << kName << "missing SCENE.json (see --help)\n";
        return 2;
    }
    // Asks whether `--bot` was given instead of looking at its value, which is never empty because
    // of the default.
    if (cl.Given("--bot") && inputFile) {
        err << kName << "--bot and --input exclude each other\n";
        return 2;
    }
    play.scene = scenes.front();
    // Dereferenced without a check because the option accepts only names from `AfterRunNames()`,
    // and the initial "none" is one of the documented choices.
    play.afterRun = *AfterRunNamed(afterRun);

    // Exactly one source is made, and it stays owned here while the run borrows it by reference.
    std::unique_ptr<InputSource> source;
    if (inputFile) {
        auto script = InputScript::Load(*inputFile, error);
        if (!script) {
            err << kName << error << "\n";
            return 2;
        }
        // The script's rows are paired with the frame time of this run, so `--dt` matters for a
        // replay as well as for a bot.
        source = std::make_unique<RecordedInput>(script->Rows(), play.dt);
    } else {
        source = MakeBot(bot);
    }
    // Declared outside the `if` because the options keep a pointer to it, which must stay valid
    // until the run is over. The trace stream below follows the same rule.
    std::ofstream record;
    if (recordFile) {
        // An existing file is emptied as soon as it is opened, even if the run then fails.
        record.open(*recordFile, std::ios::trunc);
        if (!record) {
            err << kName << *recordFile << ": cannot write the record file\n";
            return 2;
        }
        // The leading '#' sets this line apart from the input rows that follow it.
        record << "# time_seconds x_pixels y_pixels down|held|up\n";
        play.record = &record;
    }
    std::ofstream trace;
    if (traceFile) {
        trace.open(*traceFile, std::ios::trunc);
        if (!trace) {
            err << kName << *traceFile << ": cannot write the trace file\n";
            return 2;
        }
        play.trace = &trace;
    }

    // The options are moved into the call, so `play` must not be read after this line. The streams
    // it points to are still owned here and can be flushed below.
    std::optional<RunReport> report = PlayRun(std::move(play), *source, error);
    if (!report) {
        err << kName << error << "\n";
        return 2;
    }
    // A full disk shows only when the buffered rows are written out.
    for (auto [file, stream, what] :
         {std::tuple{&recordFile, &record, "record"}, std::tuple{&traceFile, &trace, "trace"}}) {
        // `*file` is the optional and `**file` the path in it, so a stream that was never opened
        // is skipped instead of being reported as a failed write.
        if (*file && !stream->flush()) {
            err << kName << **file << ": cannot write the " << what << " file\n";
            return 2;
        }
    }
    // Printed last, so a report on `out` means that the requested record and trace files were
    // flushed without an error.
    out << report->ToJson().dump() << "\n";
    return 0;
}

}  // namespace sr
