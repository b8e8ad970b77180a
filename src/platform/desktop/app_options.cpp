/*
 * Turns the argument list into an AppOptions, or into one error message. Each option is bound to a
 * field of a local AppOptions, which CommandLine fills while parsing; sizes and addresses go
 * through small checking callbacks. Rules that involve two options are tested only after parsing,
 * so the order of the arguments does not matter.
 */
#include "platform/desktop/app_options.h"

#include "platform/command_line.h"
#include "platform/device.h"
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
    // The range is tested on the wide type, so the casts to int below cannot lose anything. The
    // outputs are written only on success, which leaves the defaults untouched after a bad size.
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

bool EndsWithPng(const std::string& path) {
    // Asks for at least one character before the extension: "a.png" passes, ".png" alone does not.
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    // Lower-cases ASCII letters by hand, independent of the locale, so "shot.PNG" is accepted too.
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

}  // namespace

// The defaults and option names here are plain text, so a change to AppOptions or to the bindings
// in ParseAppOptions has to be repeated in it.
const char* AppUsage() {
    return "usage: stackrun [OPTIONS]\n"
           "  --scene FILE        scene to open (a path under content/ or a file); default: the\n"
           "                      first scene of content/build.json, else scenes/demo.json\n"
           "  --data-dir DIR      folder of saved progress (default: the user data folder)\n"
           "  --content DIR       content folder (default: $STACKRUN_CONTENT or the source tree)\n"
           "  --remote-config URL fetch remote values from URL instead of the one in\n"
           "                      content/settings/remote_config.json\n"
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
    CommandLine cl;
    // The bindings refer to the fields of o, which must therefore outlive the Parse call. In the
    // Value callbacks an empty optional means the value was accepted, and a string is the error
    // message.
    cl.Help(o.help)
        .Flag("--vsync", o.vsync)
        .Flag("--fullscreen", o.fullscreen)
        .Text("--scene", o.scene)
        .Text("--data-dir", o.dataDir)
        .Text("--content", o.contentDir)
        .Text("--screenshot", o.screenshotPath)
        .Text("--input", o.inputPath)
        .Text("--stats", o.statsPath)
        .Value("--remote-config",
               [&o](const std::string& v) -> std::optional<std::string> {
                   if (!IsOpenableUrl(v))
                       return CommandLine::MustBe("--remote-config",
                                                  "an http:// or https:// address", v);
                   o.remoteConfigUrl = v;
                   return std::nullopt;
               })
        .Value("--size",
               [&o](const std::string& v) -> std::optional<std::string> {
                   if (ParseSize(v, o.width, o.height)) return std::nullopt;
                   return CommandLine::MustBe(
                       "--size", "WxH with sides from 1 to " + std::to_string(kMaxSide), v);
               })
        .Whole("--frames", o.frames, 1, kMaxFrames, "a whole number from 1");
    if (!cl.Parse(args, error)) return std::nullopt;
    // Help wins over the checks below, so --help together with --screenshot but no --frames still
    // shows the usage text.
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
        error = "--screenshot must name a .png file, not " + CommandLine::Quote(o.screenshotPath);
        return std::nullopt;
    }
    return o;
}

}  // namespace sr
