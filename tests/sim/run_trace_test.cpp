// The state trace and the report's loss causes, from small scenes played through the
// headless-play library.
#include "sim/run_trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/prefs.h"
#include "shop/cube_upgrade.h"
#include "sim/bot.h"
#include "sim/play_session.h"

namespace sr::test {
namespace {

struct Played {
    RunReport report;
    std::vector<Json> steps, events;
};

// Plays a scene of tests/sim/fixtures on the run fixtures' content with `boxes` to start with.
Played PlayFixture(const std::string& scene, int boxes, double seconds) {
    PlayOptions options;
    options.game.contentRoot = std::string(STACKRUN_SOURCE_DIR) + "/tests/run/fixtures/content";
    options.game.openPrefs = false;
    options.scene = std::string(STACKRUN_SOURCE_DIR) + "/tests/sim/fixtures/" + scene;
    options.maxSeconds = seconds;
    std::ostringstream trace;
    options.trace = &trace;
    PlaySession session(options);
    std::string error;
    Played played;
    EXPECT_TRUE(session.Load(error)) << error;
    if (!error.empty()) return played;
    Prefs::SetInt(CubeUpgrade::CurrentUpgradeKey, boxes - 1);
    CenterBot bot;
    played.report = session.Play(bot);
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        Json j = Json::parse(line);  // every line is one JSON object
        (j.contains("event") ? played.events : played.steps).push_back(j);
    }
    return played;
}

TEST(RunTrace, AWallHitAfterTheClimbBeganCountsAsAWall) {
    Played p = PlayFixture("climb_then_wall.json", 4, 3.0);
    EXPECT_EQ(p.report.boxesLost.finish, 1) << p.report.ToJson().dump();
    EXPECT_EQ(p.report.boxesLost.wall, 2) << p.report.ToJson().dump();
    EXPECT_EQ(p.report.boxesLost.lava, 0);

    std::vector<std::string> hits;
    for (const Json& e : p.events)
        if (e["event"] == "box_knocked") {
            hits.push_back(e["tag"].get<std::string>() + " " + e["collider"].get<std::string>());
            EXPECT_EQ(e["normal"].size(), 3u);
        }
    EXPECT_EQ(hits,
              (std::vector<std::string>{"Finish Step2", "Wall WallOnStep", "Wall WallOnStep"}));
    // The step lines show the climb: not climbing before the step, climbing after it.
    ASSERT_FALSE(p.steps.empty());
    EXPECT_FALSE(p.steps.front()["climbing"].get<bool>());
    EXPECT_TRUE(p.steps.back()["climbing"].get<bool>());
}

TEST(RunTrace, OneLinePerFixedStepWithThePlayersAndTheRigsState) {
    Played p = PlayFixture("climb_then_wall.json", 4, 1.0);
    ASSERT_EQ(p.steps.size(), 50u);  // 1 s of 0.02 s steps
    for (std::size_t i = 0; i < p.steps.size(); ++i) {
        const Json& s = p.steps[i];
        EXPECT_EQ(s["step"], i + 1);
        EXPECT_NEAR(s["t"].get<double>(), 0.02 * static_cast<double>(i + 1), 1e-6);
        for (const char* key :
             {"pos", "heading", "speed", "steer", "stack", "climbing", "camera", "zoom"})
            EXPECT_TRUE(s.contains(key)) << key;
    }
    // Running straight ahead from the first touch: heading 0, the stack of 4 standing.
    const Json& last = p.steps.back();
    EXPECT_DOUBLE_EQ(last["heading"].get<double>(), 0.0);
    EXPECT_EQ(last["speed"], 1.0);
    EXPECT_EQ(last["stack"], 3);  // one spent on the step at z = 6
    EXPECT_GT(last["pos"][2].get<double>(), 6.0);
}

}  // namespace
}  // namespace sr::test
