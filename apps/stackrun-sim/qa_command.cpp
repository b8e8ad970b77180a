// `qa`: reads the arguments and plays the seeds through the level-QA library.
#include "qa_command.h"

#include <charconv>
#include <thread>

#include "platform/command_line.h"
#include "sim/bot.h"
#include "sim/level_qa.h"
#include "verb_arguments.h"

namespace sr {
namespace {

// Reads a range of seeds and the play settings into one options object, has the QA library play
// them, and prints a summary of the collected results. Parsing fills the options directly, except
// for the scene and the job count, which are set afterwards. `out` receives nothing until all
// seeds have been played, so a failed batch leaves only an error message and code 2.
constexpr const char* kUsage =
    "usage: stackrun-sim qa --seeds A..B [SCENE.json] [--bot greedy|center] [--jobs J]\n"
    "                       [--details] [--max-seconds S] [--dt SECONDS] [--content DIR]\n"
    "  Plays the generated level (default: the last scene of the build) once for every seed\n"
    "  from A to B with the bot (default greedy) and prints one JSON line: seeds, wins,\n"
    "  win_rate, deaths_by_cause (wall, lava, timeout), median_seconds, p10_seconds,\n"
    "  p90_seconds, multipliers (wins per finish step), gems_per_run, no_chance (empty slots in\n"
    "  all) and generate_ms (the generator's mean time).\n"
    "  --jobs J      plays the seeds in J worker processes (default 1; 0: one per core)\n"
    "  --details     first prints one line per seed: seed, outcome, cause, multiplier, seconds,\n"
    "                gems, max_stack, slots, checkpoints, no_chance, length, generate_ms\n";

constexpr const char* kName = "stackrun-sim qa: ";
// Caps the number of seeds in a range, not their values: 0..999999 is accepted and 0..1000000 is
// refused.
constexpr int kMaxSeeds = 1'000'000;

// "A..B" with 0 <= A <= B and at most kMaxSeeds seeds.
std::optional<std::string> ReadSeeds(const std::string& v, QaOptions& qa) {
    const std::size_t dots = v.find("..");
    // Succeeds only if the number uses up the whole text, so empty text, spaces and trailing
    // characters fail. A minus sign does parse, hence the separate test for a negative start.
    auto whole = [](std::string_view text, int& out) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size() && !text.empty();
    };
    int a = 0, b = 0;
    // The order matters: the subtraction runs only once 0 <= a <= b is known, so it cannot
    // overflow. "5..9" splits at index 1 into 5 and 9, which makes five seeds. In "1...5" the
    // second part is ".5", which is refused.
    if (dots == std::string::npos || !whole(std::string_view(v).substr(0, dots), a) ||
        !whole(std::string_view(v).substr(dots + 2), b) || a < 0 || b < a || b - a >= kMaxSeeds)
        return CommandLine::MustBe("--seeds", "a range A..B of seeds with 0 <= A <= B", v);
    // Stored only after every check, so a refused range leaves the options as they were.
    qa.firstSeed = a;
    qa.lastSeed = b;
    return std::nullopt;
}

}  // namespace

int RunQaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    QaOptions qa;
    std::vector<std::string> scenes;
    long long jobs = 1;
    bool details = false, help = false;
    CommandLine cl;
    cl.Help(help)
        .Value("--seeds", [&qa](const std::string& v) { return ReadSeeds(v, qa); })
        .Choice("--bot", qa.bot, BotNames(), "bot")
        .Whole("--jobs", jobs, 0, 256, "a whole number from 0 to 256")
        .Flag("--details", details)
        .Number("--max-seconds", qa.maxSeconds, 1.0, 86400.0, "a number of seconds in [1, 86400]")
        .Operands(scenes, 1);
    AddFrameTimeOption(cl, qa.dt);
    AddGameOptions(cl, qa.game);
    if (auto exit = ParseVerbArguments(cl, args, help, kName, kUsage, out, err)) return *exit;
    std::string error;
    if (!cl.Given("--seeds")) {
        err << kName << "missing --seeds A..B\n";
        return 2;
    }
    // A data folder is a shared game option and therefore parses, but it is refused here because
    // it has no meaning for this verb.
    if (qa.game.dataDir) {
        err << kName << "plays from fresh progress in memory and takes no --data-dir\n";
        return 2;
    }
    if (!scenes.empty()) qa.scene = scenes.front();
    // `hardware_concurrency` may return 0 when the core count is unknown, and the lower bound of 1
    // still leaves one worker.
    qa.jobs = jobs == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                        : static_cast<int>(jobs);

    std::vector<nlohmann::ordered_json> results;
    if (!RunQa(qa, results, error)) {
        err << kName << error << "\n";
        return 2;
    }
    // The detail lines come from the same results as the summary and precede it, so the summary is
    // always the last line.
    if (details)
        for (const auto& r : results) out << r.dump() << "\n";
    out << SummarizeQa(results).dump() << "\n";
    return 0;
}

}  // namespace sr
