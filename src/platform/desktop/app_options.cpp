#include "platform/desktop/app_options.h"

#include "platform/text_parse.h"

namespace sr {
namespace {

constexpr int kMaxSide = 8192;
constexpr long long kMaxFrames = 100000000;

// "WxH" with both sides in 1..kMaxSide.
bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = ParseWhole<long long>(text.substr(0, x));
    auto h = ParseWhole<long long>(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

}  // namespace

const char* AppUsage() {
    return "usage: stackrun [OPTIONS]\n"
           "  --scene FILE        scene to open (a path under content/ or a file); default: the\n"
           "                      first scene of content/build.json, else scenes/demo.json\n"
           "  --data-dir DIR      folder of saved progress (default: the user data folder)\n"
           "  --content DIR       content folder (default: $STACKRUN_CONTENT or the source tree)\n"
           "  --size WxH          window size in pixels (default 540x960)\n"
           "  --fullscreen        start in fullscreen (F toggles)\n"
           "  --vsync             pace frames by the display instead of the game's frame rate\n"
           "  --frames N          run N frames at a fixed 1/60 s frame time, then exit\n"
           "  --input FILE        with --frames: replay pointer rows 'seconds x y down|held|up';\n"
           "                      N then counts from the first touch\n"
           "  --screenshot F.png  with --frames: write the last frame as a PNG\n"
           "  --stats FILE        at exit, write frame timings as JSON ('-' for stdout)\n"
           "  --help              show this text\n"
           "keys: drag to steer, Space adds four boxes, R reloads the scene from disk,\n"
           "      F toggles fullscreen, Esc quits\n";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--vsync") {
            o.vsync = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene" || a == "--data-dir" || a == "--content" || a == "--screenshot" ||
                   a == "--input" || a == "--stats") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            if (a == "--scene") o.scene = *v;
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--content") o.contentDir = *v;
            if (a == "--screenshot") o.screenshotPath = *v;
            if (a == "--input") o.inputPath = *v;
            if (a == "--stats") o.statsPath = *v;
        } else if (a == "--size") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (!ParseSize(*v, o.width, o.height)) {
                error = "--size must be WxH with sides from 1 to " + std::to_string(kMaxSide) +
                        ", not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto n = ParseWhole<long long>(*v);
            if (!n || *n < 1 || *n > kMaxFrames) {
                error = "--frames must be a whole number from 1, not '" + *v + "'";
                return std::nullopt;
            }
            o.frames = *n;
        } else {
            error = (!a.empty() && a[0] == '-' ? "unknown option '" : "unexpected argument '") + a +
                    "'";
            return std::nullopt;
        }
    }
    if (o.help) return o;
    if (!o.screenshotPath.empty() && !o.Scripted()) {
        error = "--screenshot needs --frames N";
        return std::nullopt;
    }
    if (!o.inputPath.empty() && !o.Scripted()) {
        error = "--input needs --frames N";
        return std::nullopt;
    }
    if (!o.screenshotPath.empty() && !EndsWithPng(o.screenshotPath)) {
        error = "--screenshot must name a .png file, not '" + o.screenshotPath + "'";
        return std::nullopt;
    }
    return o;
}

}  // namespace sr
