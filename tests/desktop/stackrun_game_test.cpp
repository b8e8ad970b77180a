// Runs the desktop game executable the way a person or CI would: bad options, and scripted
// screenshots checked by their pixels, the interface's labels among them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "desktop_test_env.h"
#include "game/game_setup.h"
#include "level/preference_keys.h"
#include "platform/prefs.h"
#include "platform/render/image.h"
#include "platform/ui.h"
#include "sim/bot.h"
#include "sim/play_session.h"

#ifdef STACKRUN_GAME_PATH

namespace sr {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

GameRun RunGame(const std::string& args) {
    testing_env::UseOffscreenVideoUnlessChosen();
    std::string command = std::string(STACKRUN_GAME_PATH) + " " + args + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class StackrunGameTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("stackrun_game_test_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Common() const { return "--data-dir " + (dir / "data").string() + " "; }
    fs::path dir;
};

// Colours binned to 3 bits per channel, with their share of the picture.
std::map<int, double> Clusters(const Image& image, int rowBegin, int rowEnd) {
    std::map<int, double> bins;
    int total = 0;
    for (int y = rowBegin; y < rowEnd; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            bins[(p[0] >> 5) << 6 | (p[1] >> 5) << 3 | (p[2] >> 5)] += 1.0;
            ++total;
        }
    for (auto& [bin, share] : bins) share /= total;
    return bins;
}

int CountAtLeast(const std::map<int, double>& clusters, double share) {
    int n = 0;
    for (const auto& [bin, s] : clusters) n += s >= share;
    return n;
}

TEST_F(StackrunGameTest, BadOptionsExitWithStatusTwoAndOneLine) {
    for (const char* args : {"--bogus", "--size 12", "--screenshot x.png", "--frames none"}) {
        GameRun run = RunGame(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_EQ(run.output.rfind("stackrun: ", 0), 0u) << run.output;
    }
    GameRun help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
}

TEST_F(StackrunGameTest, MissingSceneAndInputFileAreNamed) {
    const std::string shot = (dir / "x.png").string();
    GameRun scene =
        RunGame(Common() + "--scene scenes/nowhere.json --frames 2 --screenshot " + shot);
    EXPECT_EQ(scene.status, 2);
    EXPECT_NE(scene.output.find("scenes/nowhere.json"), std::string::npos) << scene.output;
    GameRun input = RunGame(Common() + "--input /nonexistent/run.txt --frames 2");
    EXPECT_EQ(input.status, 2);
    EXPECT_NE(input.output.find("/nonexistent/run.txt"), std::string::npos) << input.output;
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(StackrunGameTest, DeskSceneScreenshotShowsSkyGroundBoxesAndCharacter) {
    const std::string shot = (dir / "desk.png").string();
    const std::string stats = (dir / "stats.json").string();
    GameRun run =
        RunGame(Common() + "--content " STACKRUN_SOURCE_DIR "/tests/platform/render/fixtures " +
                "--scene scenes/desk.json --frames 20 --size 270x480 --screenshot " + shot +
                " --stats " + stats);
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = LoadImage(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 270);
    ASSERT_EQ(image->height, 480);
    // Sky at the top: the camera's blue fading to a pale horizon.
    const Color top = image->At(5, 2);
    EXPECT_GT(top.z, 0.9f);
    EXPECT_LT(top.x, top.z - 0.1f);
    int ground = 0, box = 0, shirt = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            Color c = image->At(x, y);
            ground += c.y > 0.6f && c.x < 0.6f && c.z < 0.5f;               // green
            box += c.x > 0.75f && c.y > 0.3f && c.y < 0.8f && c.z < 0.3f;   // orange
            shirt += c.x > 0.7f && c.y < 0.4f && c.z > 0.2f && c.z < 0.5f;  // red-pink
        }
    const int pixels = image->width * image->height;
    EXPECT_GT(ground, pixels / 5);
    EXPECT_GT(box, pixels / 50);
    EXPECT_GT(shirt, 100);

    std::ifstream report(stats);
    std::string text((std::istreambuf_iterator<char>(report)), {});
    for (const char* key : {"\"frames\":20", "simulate_ms_median", "render_ms_median",
                            "first_frame_ms", "peak_rss_mb"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
}

TEST_F(StackrunGameTest, DemoTrackMidRunShowsAColourfulScene) {
    if (!fs::exists(STACKRUN_SOURCE_DIR "/content/scenes/demo.json"))
        GTEST_SKIP() << "content/scenes/demo.json is not there yet";
    const std::string shot = (dir / "demo.png").string();
    const std::string input = (dir / "touch.txt").string();
    std::ofstream(input) << "# touch to start\n0.5 135 240 down\n0.55 135 240 up\n";
    GameRun run = RunGame(Common() + "--screenshot " + shot + " --frames 240 --input " + input +
                          " --scene scenes/demo.json --size 270x480");
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = LoadImage(shot);
    ASSERT_TRUE(image);
    const int h = image->height;

    // Sky across the top rows: one smooth colour band, bright.
    auto sky = Clusters(*image, 0, h / 24);
    EXPECT_LE(CountAtLeast(sky, 0.05), 2);
    Color topLeft = image->At(2, 2);
    EXPECT_GT(topLeft.x + topLeft.y + topLeft.z, 1.2f);

    // Ground at the bottom, not the sky's colour.
    auto bottom = Clusters(*image, h - h / 24, h);
    int sharedWithSky = 0;
    for (const auto& [bin, share] : bottom)
        if (share > 0.2 && sky.count(bin) && sky.at(bin) > 0.2) ++sharedWithSky;
    EXPECT_EQ(sharedWithSky, 0);

    // A whole scene: several distinct colours, none taking over the picture.
    auto all = Clusters(*image, 0, h);
    EXPECT_GE(CountAtLeast(all, 0.004), 6);
    for (const auto& [bin, share] : all) EXPECT_LT(share, 0.6) << "bin " << bin;

    // Something stands on the track in the middle of the view: the stack and the character
    // bring colours that neither the sky nor the bottom rows have.
    auto middle = Clusters(*image, h / 3, 2 * h / 3);
    int own = 0;
    for (const auto& [bin, share] : middle)
        if (share >= 0.002 && !sky.count(bin) && !bottom.count(bin)) ++own;
    EXPECT_GE(own, 3);
}

TEST_F(StackrunGameTest, TheCharacterShopShowsTheSelectedCharacterTurningOnItsStage) {
    // Saved progress that owns the builder (orange shirt, yellow hard hat) and has it selected.
    std::ofstream(dir / "data" / "prefs.json")
        << R"({"ints":{"CurrentPlayerMesh":4},"strings":{"PCharacters":"AQAAAAAEAAAA"},)"
        << R"("version":1})";
    const std::string shot = (dir / "shop.png").string();
    const std::string input = (dir / "open_shop.txt").string();
    std::ofstream(input) << "0.5 click UI/StartMenu/CharactersBtn\n";
    GameRun run = RunGame(Common() + "--scene scenes/level_1.json --size 540x960 --frames 40 " +
                          "--input " + input + " --screenshot " + shot);
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = LoadImage(shot);
    ASSERT_TRUE(image);
    // The preview fills rows 120..410 of the card's upper part; the item grid lies below it, so
    // these colours there come from the stage camera's picture alone.
    auto count = [&](int rowBegin, int rowEnd, auto&& is) {
        int n = 0;
        for (int y = rowBegin; y < rowEnd; ++y)
            for (int x = 125; x < 415; ++x) n += is(image->At(x, y));
        return n;
    };
    auto orange = [](Color c) { return c.x > 0.8f && c.y > 0.3f && c.y < 0.6f && c.z < 0.25f; };
    auto yellow = [](Color c) { return c.x > 0.8f && c.y > 0.7f && c.z < 0.3f; };
    EXPECT_GT(count(120, 410, orange), 400) << "the builder's shirt on the stage";
    EXPECT_GT(count(120, 410, yellow), 60) << "and his hard hat";
    // The selected character's icon carries the selection frame (green) in the grid.
    auto green = [](Color c) { return c.y > 0.6f && c.x < 0.35f && c.z < 0.5f; };
    int framed = 0;
    for (int y = 560; y < 700; ++y)
        for (int x = 200; x < 340; ++x) framed += green(image->At(x, y));
    EXPECT_GT(framed, 150) << "the builder's button, the grid's middle one, is framed";
}

// A label's box on the screenshot: pixels, rows from the top.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the labels at `paths` lie on a screen of w x h, laid out headless from the same scene
// with the `open` panels shown and their clips played out. Only the middle of each label's
// rectangle is kept, where its words are whatever they say.
std::map<std::string, Box> LabelBoxes(const std::string& scene, int w, int h,
                                      const std::vector<std::string>& open,
                                      const std::vector<std::string>& paths) {
    World world;
    GameOptions options;
    options.openPrefs = false;
    std::string error;
    EXPECT_TRUE(SetupGame(world, options, &error)) << error;
    world.Input().screenWidth = w;
    world.Input().screenHeight = h;
    EXPECT_TRUE(world.LoadSceneNow(scene, &error)) << error;
    UiSystem& ui = UiSystem::Of(world);
    for (const std::string& panel : open) {
        Transform* t = ui.FindByPath("UI")->GetTransform().Find(panel);
        EXPECT_TRUE(t) << panel;
        if (t) t->Object().SetActive(true);
    }
    for (int i = 0; i < 180; ++i) world.Frame(1.0f / 60.0f);
    std::map<std::string, Box> boxes;
    for (const std::string& path : paths) {
        SceneObject* o = ui.FindByPath(path);
        auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        EXPECT_TRUE(rt) << path;
        if (!rt) continue;
        const Vector2 c = ui.ScreenCentre(*rt);
        const Vector2 half = rt->Rect().size * Vector2(0.3f, 0.25f);
        boxes[path] = {static_cast<int>(c.x - half.x), static_cast<int>(h - c.y - half.y),
                       static_cast<int>(c.x + half.x), static_cast<int>(h - c.y + half.y)};
    }
    return boxes;
}

// The share of a box's pixels that stand out from its most common colour: the ink of its words.
// A label that draws nothing leaves its box one plain colour.
double InkShare(const Image& image, const Box& b) {
    std::map<int, int> bins;
    std::map<int, Color> sums;
    int total = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, image.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, image.width); ++x) {
            const Color c = image.At(x, y);
            const int bin = int(c.x * 7.99f) << 6 | int(c.y * 7.99f) << 3 | int(c.z * 7.99f);
            ++bins[bin];
            sums[bin] += c;
            ++total;
        }
    if (total == 0) return 0.0;
    const auto top = std::max_element(bins.begin(), bins.end(),
                                      [](auto& a, auto& b) { return a.second < b.second; });
    const Color background = sums[top->first] / float(top->second);
    int ink = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, image.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, image.width); ++x) {
            const Color c = image.At(x, y);
            ink += glm::length(Vector3(c) - Vector3(background)) > 0.35f;
        }
    return double(ink) / total;
}

void ExpectLabelsDrawn(const Image& image, const std::map<std::string, Box>& boxes) {
    for (const auto& [path, box] : boxes) {
        const double ink = InkShare(image, box);
        EXPECT_GT(ink, 0.04) << path << " at " << box.x0 << "," << box.y0 << " draws no words";
        EXPECT_LT(ink, 0.7) << path << " at " << box.x0 << "," << box.y0 << " has no plain ground";
    }
}

TEST_F(StackrunGameTest, StartMenuShowsItsTitleBadgesAndButtons) {
    const std::string shot = (dir / "start.png").string();
    GameRun run = RunGame(Common() + "--scene scenes/level_1.json --size 540x960 --frames 30 " +
                          "--screenshot " + shot);
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = LoadImage(shot);
    ASSERT_TRUE(image);
    ExpectLabelsDrawn(
        *image, LabelBoxes("scenes/level_1.json", 540, 960, {},
                           {"UI/StartMenu/Title", "UI/StartMenu/Levels/Badge1/Number",
                            "UI/StartMenu/Levels/Badge5/Number", "UI/StartMenu/TapHint",
                            "UI/StartMenu/CharactersBtn/Label", "UI/StartMenu/ShopBtn/Label"}));
}

TEST_F(StackrunGameTest, WinPanelShowsItsMultiplierTotalAndButtons) {
    // The greedy bot's winning run of level 1, replayed by the game until the panel has paid out.
    PlayOptions play;
    play.scene = "scenes/level_1.json";
    play.game.openPrefs = false;
    std::ostringstream rows;
    play.record = &rows;
    GreedyBot bot;
    std::string error;
    std::optional<RunReport> report = PlayRun(play, bot, error);
    ASSERT_TRUE(report) << error;
    ASSERT_EQ(report->outcome, "win");
    const std::string input = (dir / "win.txt").string();
    std::ofstream(input) << rows.str();
    // Rated already, so the rating prompt does not stand over the panel.
    PreferenceStore store = PreferenceStore::Open(dir / "data");
    store.SetInt(keys::IsRateDoneKey, 1);
    ASSERT_TRUE(store.Save());
    const std::string shot = (dir / "win.png").string();
    GameRun run = RunGame(Common() + "--scene scenes/level_1.json --size 540x960 --frames " +
                          std::to_string(report->frames + 240) + " --input " + input +
                          " --screenshot " + shot);
    ASSERT_EQ(run.status, 0) << run.output;
    auto image = LoadImage(shot);
    ASSERT_TRUE(image);
    ExpectLabelsDrawn(
        *image, LabelBoxes("scenes/level_1.json", 540, 960, {"WinPanel"},
                           {"UI/WinPanel/Card/Ribbon/Label", "UI/WinPanel/Card/Multiplier/Value",
                            "UI/WinPanel/Card/Total/Value", "UI/WinPanel/Card/Caption",
                            "UI/WinPanel/DoubleRewardBtn/Label", "UI/WinPanel/NextBtn/Label",
                            "UI/GemCounter/Count"}));
}

}  // namespace
}  // namespace sr

#endif  // STACKRUN_GAME_PATH
