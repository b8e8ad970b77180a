// The `prefs` verb of the headless tool: dump, read and write preference keys on disk.
#include "prefs_command.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <variant>

#include "level/preference_codec.h"
#include "platform/command_line.h"
#include "platform/prefs.h"
#include "platform/text_parse.h"

namespace sr {
namespace {

// Works on the preference store in three stages: the words are matched against a table of verbs,
// the operands are checked, and only then is the store opened and the verb carried out. Verbs that
// only look open the store read-only, and the others open it for writing. After the verb, one
// shared flush saves any change, and its failure overrides the verb's own status. Code 2 stands
// for bad arguments, and code 1 for an absent key or a store that cannot be loaded or saved.
constexpr std::string_view kUsage =
    "usage: stackrun-sim prefs VERB [OPERANDS] [--data-dir DIR]\n"
    "verbs:\n"
    "  dump                      print the whole store as one JSON object\n"
    "  get KEY                   print the value of KEY (exit 1 if absent)\n"
    "  set-int KEY VALUE         store a 32-bit integer\n"
    "  set-string KEY TEXT       store a string\n"
    "  get-int-array KEY         print an integer array, e.g. [0,2] (exit 1 if absent)\n"
    "  set-int-array KEY [V...]  store an integer array\n"
    "  erase-all                 delete every key\n"
    "DIR defaults to the game's data directory.\n";

// One row of the verb table. The two counts bound the words after the verb, and the operand text
// is reused in the verb's help line and in the message about too few operands.
struct Verb {
    std::string_view name;
    std::size_t minOperands;
    std::optional<std::size_t> maxOperands;  // nothing = unbounded
    std::string_view operands;
};

// Adding a verb takes a row here and a branch in `RunPrefsCommand`; one that only looks must also
// join the `readOnly` test. `set-int-array` needs just its key, so a key alone stores an empty
// array.
constexpr Verb kVerbs[] = {
    {"dump", 0, 0, ""},
    {"get", 1, 1, "KEY"},
    {"set-int", 2, 2, "KEY VALUE"},
    {"set-string", 2, 2, "KEY TEXT"},
    {"get-int-array", 1, 1, "KEY"},
    {"set-int-array", 1, std::nullopt, "KEY [VALUE...]"},
    {"erase-all", 0, 0, ""},
};

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    return ParseWhole<std::int32_t>(text);
}

// Returns the exit code along with printing the message, so that callers can report and leave in
// one statement.
int BadArguments(std::ostream& err, const std::string& message) {
    err << "prefs: " << message << " (see 'stackrun-sim prefs --help')\n";
    return 2;
}

// Writes the comma before every element but the first: 0 and 2 give "[0,2]", and an empty array
// gives "[]".
std::string ArrayText(const std::vector<std::int32_t>& array) {
    std::string text = "[";
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0) text += ",";
        text += std::to_string(array[i]);
    }
    return text + "]";
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> dataDir;
    std::vector<std::string> words;
    bool help = false;
    CommandLine cl;
    // The operand limit is set as high as a vector allows because the real limits differ by verb
    // and are checked against the table below.
    cl.Help(help).Text("--data-dir", dataDir).Operands(words, words.max_size(), true);
    if (std::string error; !cl.Parse(args, error)) return BadArguments(err, error);

    if (words.empty()) {
        // Help without a verb prints the full usage. Help with a verb waits until the name has
        // been looked up, so an unknown verb is an error even with help requested.
        if (help) {
            out << kUsage;
            return 0;
        }
        return BadArguments(err, "missing verb");
    }
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
        if (v.name == words[0]) verb = &v;
    if (!verb) return BadArguments(err, "unknown verb " + CommandLine::Quote(words[0]));
    if (help) {
        out << "usage: stackrun-sim prefs " << verb->name << (verb->operands.empty() ? "" : " ")
            << verb->operands << " [--data-dir DIR]\n";
        return 0;
    }

    const std::vector<std::string> operands(words.begin() + 1, words.end());
    // Comes after the help branch, so help for a verb works without its operands.
    if (operands.size() < verb->minOperands)
        return BadArguments(err, std::string(verb->name) + " needs " + std::string(verb->operands));
    if (verb->maxOperands && operands.size() > *verb->maxOperands)
        return BadArguments(err, "too many operands for " + std::string(verb->name));
    // In every verb that takes operands the first one is the key. `dump` and `erase-all` have none
    // and skip this test.
    if (!operands.empty() && operands[0].empty()) return BadArguments(err, "empty key");

    // Check every value before touching the store, so a bad one changes nothing.
    std::vector<std::int32_t> numbers;
    if (verb->name == "set-int" || verb->name == "set-int-array") {
        // Starts at 1 because operand 0 is the key. For `set-int` the table demands exactly two
        // operands, so `numbers[0]` exists when it is used below.
        for (std::size_t i = 1; i < operands.size(); ++i) {
            auto value = ParseInt32(operands[i]);
            if (!value)
                return BadArguments(err,
                                    CommandLine::Quote(operands[i]) + " is not a 32-bit integer");
            numbers.push_back(*value);
        }
    }

    const std::string_view name = verb->name;
    // Looking never changes the folder: a bad file is reported and left for the game to handle.
    const bool readOnly = name == "dump" || name == "get" || name == "get-int-array";
    Prefs::Open(dataDir ? std::filesystem::path(*dataDir) : Prefs::DefaultDataDir(),
                readOnly ? PreferenceStore::Access::ReadOnly : PreferenceStore::Access::ReadWrite);
    // Without this stop, a file that failed to load would look like an empty store or an absent
    // key.
    if (readOnly && !Prefs::Store().LoadError().empty()) {
        err << "prefs: cannot load " << Prefs::Store().FilePath().string() << ": "
            << Prefs::Store().LoadError() << "\n";
        return 1;
    }
    int status = 0;
    if (name == "dump") {
        nlohmann::json doc = nlohmann::json::object();
        // Each entry is a variant, and visiting it stores the value under its own type, so
        // integers stay JSON numbers and strings are quoted.
        for (const auto& [key, value] : Prefs::Store().All())
            std::visit([&doc, &key](const auto& v) { doc[key] = v; }, value);
        out << doc.dump() << "\n";
    } else if (name == "get") {
        const auto& entries = Prefs::Store().All();
        // An absent key only sets the status, so control still reaches the flush at the end.
        if (auto it = entries.find(operands[0]); it == entries.end()) {
            err << "prefs: no key '" << operands[0] << "'\n";
            status = 1;
        } else {
            std::visit([&out](const auto& v) { out << v << "\n"; }, it->second);
        }
    } else if (name == "set-int") {
        // A refused key returns at once and never reaches the flush.
        if (!Prefs::SetInt(operands[0], numbers[0]))
            return BadArguments(err,
                                "key " + CommandLine::Quote(operands[0]) + " is not valid UTF-8");
    } else if (name == "set-string") {
        if (!Prefs::SetString(operands[0], operands[1]))
            return BadArguments(
                err, "text for " + CommandLine::Quote(operands[0]) + " is not valid UTF-8");
    } else if (name == "get-int-array") {
        // Tested before decoding, so an absent key gives status 1 instead of being printed as an
        // array.
        if (!Prefs::HasKey(operands[0])) {
            err << "prefs: no key '" << operands[0] << "'\n";
            status = 1;
        } else {
            out << ArrayText(PreferenceCodec::GetIntArray(operands[0], 0, 0)) << "\n";
        }
    } else if (name == "set-int-array") {
        if (!PreferenceCodec::SetIntArray(operands[0], numbers))
            return BadArguments(err,
                                "key " + CommandLine::Quote(operands[0]) + " is not valid UTF-8");
    } else if (name == "erase-all") {
        Prefs::DeleteAll();
    }

    // Shared by all verbs that get this far, so a new writing branch needs no save of its own.
    if (!Prefs::Flush()) {
        err << "prefs: could not save " << Prefs::Store().FilePath().string() << "\n";
        return 1;
    }
    return status;
}

}  // namespace sr
