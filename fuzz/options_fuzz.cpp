// The command-line parsers: the desktop game's options, the headless tool's shared flags and
// the prefs verb, over any words (the input split at zero bytes), and the number policy they
// share. A bad word is one line of error, never a crash or a value outside its range.
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "game/game_setup.h"
#include "platform/desktop/app_options.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/text_parse.h"
#include "stackrun-sim/prefs_command.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sr::Log::SetEcho(false, false);
    return 0;
}

namespace {

bool OneLine(const std::string& error) {
    return !error.empty() && error.find('\n') == std::string::npos;
}

// The shared policy: plain decimal text, at most one sign, no blanks, hex, "inf" or "nan".
bool LooksDecimal(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool exponentSign = (c == '+' || c == '-') && i > 0 && (text[i - 1] | 0x20) == 'e';
        if (!(c >= '0' && c <= '9') && c != '.' && (c | 0x20) != 'e' && !exponentSign) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);

    for (const std::string& w : words) {
        if (auto n = sr::ParseNumber(w)) FUZZ_CHECK(LooksDecimal(w) && std::isfinite(*n));
        if (sr::ParseWhole<long long>(w))
            FUZZ_CHECK(LooksDecimal(w) && w.find_first_of(".eE") == w.npos);
    }

    std::string error;
    if (auto app = sr::ParseAppOptions(words, error)) {
        FUZZ_CHECK(app->width > 0 && app->height > 0);
        FUZZ_CHECK(!app->dataDir || !app->dataDir->empty());
        FUZZ_CHECK(!app->contentDir || !app->contentDir->empty());
    } else {
        FUZZ_CHECK(OneLine(error));
    }

    sr::CommandLine cl;
    sr::GameOptions game;
    double dt = 1.0 / 60.0;
    long long frames = 0;
    bool help = false;
    std::vector<std::string> operands;
    cl.Help(help)
        .Whole("--frames", frames, 1, 1000000, "a whole number from 1")
        .Operands(operands, 1);
    sr::AddGameOptions(cl, game);
    sr::AddFrameTimeOption(cl, dt);
    error.clear();
    if (cl.Parse(words, error)) {
        FUZZ_CHECK(dt >= sr::kMinFrameSeconds && dt <= sr::kMaxFrameSeconds);
        FUZZ_CHECK(frames == 0 || (frames >= 1 && frames <= 1000000));
        FUZZ_CHECK(operands.size() <= 1);
        FUZZ_CHECK(!game.dataDir || !game.dataDir->empty());
    } else {
        FUZZ_CHECK(OneLine(error));
    }

    // The prefs verb, always on a scratch folder of its own.
    std::vector<std::string> prefsWords;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--data-dir") {
            ++i;
            continue;
        }
        prefsWords.push_back(words[i]);
    }
    prefsWords.push_back("--data-dir");
    prefsWords.push_back((sr::fuzz::ScratchDir() / "prefs").string());
    std::ostringstream out, err;
    int status = sr::RunPrefsCommand(prefsWords, out, err);
    FUZZ_CHECK(status >= 0 && status <= 2);
    if (status == 2) FUZZ_CHECK(OneLine(err.str().substr(0, err.str().size() - 1)));
    sr::Prefs::OpenInMemory();
    return 0;
}
