// stackrun-sim: the game's engine without a window. Runs scenes at a fixed frame time, plays
// whole runs with bots or recorded input, and inspects saved progress.
#include <iostream>
#include <string>
#include <vector>

#include "generate_command.h"
#include "play_command.h"
#include "prefs_command.h"
#include "qa_command.h"
#include "run_command.h"

namespace {

// Takes the first word of the command line as the verb, passes the words after it and the standard
// streams to that verb's function, and returns the function's result as the exit code. Help goes
// to standard output with code 0, while a missing or unknown verb puts the same text on standard
// error with code 2.
constexpr const char* kUsage =
    "usage: stackrun-sim VERB [ARGS...]\n"
    "verbs:\n"
    "  run SCENE.json --frames N [--dt S] [--data-dir DIR]   run a scene, report one JSON line\n"
    "  play SCENE.json [--bot center|greedy | --input FILE] [--max-seconds S] [--dt S]\n"
    "       [--data-dir DIR] [--record FILE] [--trace FILE]  play a whole run, report one JSON "
    "line\n"
    "  play --level N [--levels K] [--bot B] [--data-dir DIR]  play the build from the boot "
    "scene,\n"
    "       one JSON line per level\n"
    "  generate [SCENE.json] --seed S                        the track a seed generates\n"
    "  qa --seeds A..B [--bot B] [--jobs J] [--details]      the generated level over many seeds\n"
    "  prefs dump|get|set-int|set-string|get-int-array|set-int-array|erase-all [--data-dir DIR]\n"
    "                                                        inspect and prepare saved progress\n"
    "Run 'stackrun-sim VERB --help' for a verb's options.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string verb = args.front();
    // The verb itself is dropped, so each command parses only its own options and operands.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::cout << kUsage;
        return 0;
    }
    // An exception that leaves a verb ends as a one-line message and code 1, which keeps it apart
    // from the code 2 used here for a wrong command line.
    try {
        if (verb == "run") return sr::RunRunCommand(rest, std::cout, std::cerr);
        if (verb == "play") return sr::RunPlayCommand(rest, std::cout, std::cerr);
        if (verb == "generate") return sr::RunGenerateCommand(rest, std::cout, std::cerr);
        if (verb == "qa") return sr::RunQaCommand(rest, std::cout, std::cerr);
        if (verb == "prefs") return sr::RunPrefsCommand(rest, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "stackrun-sim " << verb << ": " << e.what() << "\n";
        return 1;
    }
    // Reached only when no name matched, since each matching branch returns.
    std::cerr << "stackrun-sim: unknown verb '" << verb << "'\n" << kUsage;
    return 2;
}
