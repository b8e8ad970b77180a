// The result panel played by the headless bot: what each choice taps, and the wallet it leaves
// shown and saved. The first level is won by the greedy bot; the lava level kills the center bot.
#include "sim/result_panel.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "sim/play_session.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

constexpr int kSaved = 50;  // the wallet saved before the run

RunReport PlayAndChoose(const char* scene, const char* bot, AfterRun after) {
    PlayOptions o;
    o.scene = std::string(STACKRUN_SOURCE_DIR) + "/content/scenes/" + scene;
    o.game.openPrefs = false;
    o.afterRun = after;
    o.prepare = [] { Prefs::SetInt(UIManager::GEMKEY, kSaved); };
    auto input = MakeBot(bot);
    std::string error;
    std::optional<RunReport> report = PlayRun(std::move(o), *input, error);
    EXPECT_TRUE(report) << error;
    return report.value_or(RunReport{});
}

TEST(ResultPanel, EachChoiceLeavesTheWalletShownAndSavedAsTheButtonsSay) {
    struct Case {
        const char* scene;
        const char* bot;
        AfterRun after;
        const char* outcome;
        int payouts;  // times the win total reached the wallet
        bool saved;   // whether the balance was saved
    };
    const Case cases[] = {
        {"level_1.json", "greedy", AfterRun::None, "win", 0, false},
        {"level_1.json", "greedy", AfterRun::Next, "win", 1, true},
        {"level_1.json", "greedy", AfterRun::Restart, "win", 1, false},  // no restart on a win
        {"level_1.json", "greedy", AfterRun::Double, "win", 2, true},
        {"level_3.json", "center", AfterRun::None, "death", 0, false},
        // The run's gems are in the balance already: a restart saves it once.
        {"level_3.json", "center", AfterRun::Restart, "death", 0, true},
        {"level_3.json", "center", AfterRun::Double, "death", 0, false},  // nothing to double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + AfterRunNames()[static_cast<int>(c.after)]);
        const RunReport r = PlayAndChoose(c.scene, c.bot, c.after);
        ASSERT_EQ(r.outcome, c.outcome) << r.ToJson().dump();
        ASSERT_GT(r.runGems, 0);
        const int shown = kSaved + r.runGems + c.payouts * r.runGems * r.multiplier;
        EXPECT_EQ(r.gemBalance, shown);
        EXPECT_EQ(r.gemSaved, c.saved ? shown : kSaved);
    }
}

TEST(ResultPanel, NamesReadBackAndOthersAreRefused) {
    for (const std::string& name : AfterRunNames()) {
        auto after = AfterRunNamed(name);
        ASSERT_TRUE(after) << name;
        EXPECT_EQ(AfterRunNames()[static_cast<int>(*after)], name);
    }
    EXPECT_FALSE(AfterRunNamed("later"));
}

}  // namespace
}  // namespace sr::test
