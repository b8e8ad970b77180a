// The content loader: a scene and templates from bytes, loaded with the game's own types over
// the real content, then played for a few frames. Any input loads and runs, or fails with one
// content error naming its file.
//
// The input is the scene, then each template after a line "---"; the scene finds them as
// "fuzz/t1.json", "fuzz/t2.json", ... and the real content under its usual paths.
#include <fstream>

#include "fuzz_support.h"
#include "game/game_setup.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

// The real content, seen through links, with a folder of our own for the input's files. The
// remote-configuration settings are left out: a fuzz run fetches nothing.
fs::path ContentOverlay() {
    const fs::path real = fs::path(STACKRUN_SOURCE_DIR) / "content";
    const fs::path root = sr::fuzz::ScratchDir() / "content";
    fs::create_directories(root / "settings");
    for (auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() == "settings") continue;
        fs::create_symlink(entry.path(), root / entry.path().filename());
    }
    for (auto& entry : fs::directory_iterator(real / "settings"))
        if (entry.path().filename() != "remote_config.json")
            fs::create_symlink(entry.path(), root / "settings" / entry.path().filename());
    return root;
}

const fs::path& Root() {
    static const fs::path root = ContentOverlay();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sr::Log::SetEcho(false, false);
    (void)Root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = sr::fuzz::Text(data, size);
    const fs::path own = Root() / "fuzz";
    fs::remove_all(own);
    fs::create_directories(own);
    std::size_t start = 0;
    for (int part = 0; start <= text.size(); ++part) {
        std::size_t end = text.find("\n---\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::ofstream(
            own / (part == 0 ? std::string("scene.json") : "t" + std::to_string(part) + ".json"),
            std::ios::binary)
            << text.substr(start, end - start);
        start = end + 5;
    }

    sr::Prefs::OpenInMemory();
    sr::World world;
    sr::GameOptions options;
    options.contentRoot = Root();
    options.openPrefs = false;
    std::string error;
    FUZZ_CHECK(sr::SetupGame(world, options, &error));
    if (!world.LoadSceneNow("fuzz/scene.json", &error)) {
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        FUZZ_CHECK(error.rfind("fuzz/", 0) == 0);
        return 0;
    }
    for (int frame = 0; frame < 5; ++frame) world.Frame(1.0f / 60.0f);
    return 0;
}
