// Remote values fetched over HTTP from a server of the test's own on 127.0.0.1, through the
// manager's start-up chain: defaults before the fetch, cached after, and nothing from a bad,
// slow or absent server written to the store.
#include "services/remote/remote_config_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/remote_config.h"
#include "services/remote/remote_integer.h"
#include "support/game_scene_test.h"
#include "support/local_http_server.h"

namespace sr::test {
namespace {

// Each test installs a service aimed at its own local server, loads a scene with the manager and
// then runs frames until a stored value or a log line shows that the fetch has ended.
class RemoteConfigTest : public GameSceneTest {
  protected:
    RemoteConfigTest() : GameSceneTest("tests/services/fixtures/content") {}
    // TearDown runs before the fixture's members are destroyed, so the service is taken out while
    // the server it talks to still exists.
    void TearDown() override { remote::RemoteConfig::Install(nullptr); }

    void StartService(const std::string& url, int timeoutMs = 3000) {
        remote::RemoteConfigSettings settings;
        settings.url = url;
        settings.connectTimeoutMs = 1000;
        settings.timeoutMs = timeoutMs;
        // The small limit lets a short body exceed it. The expected log text "larger than 1024
        // bytes" repeats this number, so the two must change together.
        settings.maxBytes = 1024;
        remote::RemoteConfig::Install(remote::MakeHttpRemoteConfig(settings));
    }
    // remoteDatas is pasted into the scene as raw JSON, so it must be a complete array. Tests that
    // expect a fetch call StartService first, because the manager's start-up uses whatever service
    // is installed.
    void LoadManager(const std::string& remoteDatas = R"(["remote/character_index.json"])") {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(WriteScene("remote.json", R"({"type": "Scene", "objects": [
                {"name": "Remote", "components": [
                    {"type": "RemoteConfigManager", "remoteDatas": )" +
                                                                     remoteDatas + "}]}]}"),
                                       &error))
            << error;
    }
    std::shared_ptr<RemoteInteger> Value(const std::string& file = "character_index.json") {
        return AssetDatabase::Get().Load<RemoteInteger>("remote/" + file);
    }
    bool FramesUntilLogged(LogCapture& log, const std::string& fragment) {
        return FramesUntil([&] {
            // The whole capture is searched again on each check, so a line logged before this call
            // also counts.
            for (const LogLine& line : log.Lines())
                if (line.text.find(fragment) != std::string::npos) return true;
            return false;
        });
    }

    LocalHttpServer server;
};

TEST_F(RemoteConfigTest, ValuesReadTheDefaultBeforeTheFetchAndTheCachedValueAfter) {
    // "Unused" belongs to no listed asset and holds text, and it must not stop CharacterIndex from
    // being stored.
    server.Serve({200, R"({"CharacterIndex": 1, "Unused": "text"})"});
    StartService(server.Url());
    LoadManager();
    // No frame has run since the load, so the fetched 1 cannot be there yet and the asset's
    // default of 0 shows.
    EXPECT_EQ(Value()->Value(), 0);
    EXPECT_FALSE(Prefs::HasKey("remote_CharacterIndex"));
    ASSERT_TRUE(FramesUntil([] { return Prefs::HasKey("remote_CharacterIndex"); }));
    EXPECT_EQ(Prefs::GetInt("remote_CharacterIndex"), 1);
    EXPECT_EQ(Value()->Value(), 1);
    EXPECT_TRUE(RemoteConfigManager::IsInitialized());
    EXPECT_EQ(server.Requests(), 1);
    // The manager survives scene loads.
    ASSERT_TRUE(world.LoadSceneNow(WriteScene("next.json", R"({"type": "Scene", "objects": []})"),
                                   nullptr));
    EXPECT_TRUE(RemoteConfigManager::IsInitialized());
}

TEST_F(RemoteConfigTest, NumbersAreStoredAsTheirLowThirtyTwoBits) {
    struct Case {
        const char* served;
        int stored;
    } cases[] = {
        {"4294967298", 2},                 // 2^32 + 2
        {"4294967295", -1},                // all 32 low bits set
        {"-7", -7},         {"\"3\"", 3},  // text that holds a whole number
        {"2.0", 2},         {"true", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        // Each case needs an empty store. Otherwise the key left by the case before would end the
        // wait below at once, and the old number would be checked.
        Prefs::OpenInMemory();
        server.Serve({200, std::string(R"({"CharacterIndex": )") + c.served + "}"});
        StartService(server.Url());
        LoadManager();
        ASSERT_TRUE(FramesUntil([] { return Prefs::HasKey("remote_CharacterIndex"); }));
        EXPECT_EQ(Prefs::GetInt("remote_CharacterIndex"), c.stored);
    }
}

TEST_F(RemoteConfigTest, ABadDocumentIsLoggedAndLeavesTheCachedValueAlone) {
    // The number in "past 64 bits" is 2^64 - 1, which fits an unsigned 64-bit integer but not a
    // signed one. The "too big" body has 4000 characters of text against the limit of 1024 bytes.
    struct Case {
        const char* name;
        LocalHttpServer::Reply reply;
        const char* logged;
    } cases[] = {
        {"not JSON", {200, "<html>oops</html>"}, "is not JSON"},
        {"not an object", {200, "[1, 2]"}, "not a JSON object"},
        {"an object value", {200, R"({"CharacterIndex": {"a": 1}})"}, "not a number"},
        {"a null value", {200, R"({"CharacterIndex": null})"}, "not a number"},
        {"past 64 bits", {200, R"({"CharacterIndex": 18446744073709551615})"}, "too large"},
        {"too big",
         {200, "{\"CharacterIndex\": \"" + std::string(4000, 'x') + "\"}"},
         "larger than 1024 bytes"},
        {"an error status", {404, "{}"}, "could not fetch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::OpenInMemory();
        Prefs::SetInt("remote_CharacterIndex", 1);  // cached by an earlier launch
        server.Serve(c.reply);
        // The query string carries a marker word, and the loop at the end checks that no log line
        // repeats it.
        StartService(server.Url("/config.json?token=secret"));
        // The capture starts before the manager loads, so lines written during start-up are
        // searched too.
        LogCapture log;
        LoadManager();
        EXPECT_EQ(Value()->Value(), 1);  // from the first frame
        ASSERT_TRUE(FramesUntilLogged(log, c.logged));
        // The failure is already logged here. The extra frames give a late write to the store the
        // chance to show itself.
        Frames(10);
        EXPECT_EQ(Prefs::GetInt("remote_CharacterIndex"), 1);
        for (const LogLine& line : log.Lines())
            EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    }
}

TEST_F(RemoteConfigTest, AServerThatIsDownOrTooSlowLeavesTheGamePlaying) {
    Prefs::SetInt("remote_CharacterIndex", 1);
    {
        SCOPED_TRACE("down");
        std::string url;
        {
            // This server lives only until the end of the block, so its address is well formed but
            // nothing answers there any more.
            LocalHttpServer gone;
            url = gone.Url();
        }
        StartService(url);
        LogCapture log;
        LoadManager();
        ASSERT_TRUE(FramesUntilLogged(log, "could not fetch"));
        EXPECT_TRUE(log.Errors().empty());  // an unreachable server is not the game's fault
    }
    {
        SCOPED_TRACE("slow");
        // The held reply is kept back until Release(), so the 300 ms timeout is what ends this
        // request.
        server.Serve({200, R"({"CharacterIndex": 2})", /*hold=*/true});
        StartService(server.Url(), /*timeoutMs=*/300);
        LogCapture log;
        LoadManager();
        std::uint64_t before = world.Time().frameCount;
        ASSERT_TRUE(FramesUntilLogged(log, "could not fetch"));
        // A fetch that blocked the main thread would use up the wait within a single frame. More
        // than one extra frame proves that the game kept running.
        EXPECT_GT(world.Time().frameCount, before + 1);  // frames went on during the wait
        server.Release();
    }
    // The held reply with the value 2 has been let go by now. It arrives after the timeout, so the
    // stored 1 must stay.
    Frames(10);
    EXPECT_EQ(Prefs::GetInt("remote_CharacterIndex"), 1);
}

TEST_F(RemoteConfigTest, TheFirstAssetOfAKeyRegistersTheDefaultAndEveryAssetIsUpdated) {
    server.Serve({200, "{}"});  // the service has nothing: the registered default is copied
    StartService(server.Url());
    // The list starts with null to show that an empty slot is passed over and the assets after it
    // are still handled.
    LoadManager(R"([null, "remote/shared_first.json", "remote/shared_second.json",
                   "remote/character_index.json"])");
    ASSERT_TRUE(FramesUntil([] { return Prefs::HasKey("remote_CharacterIndex"); }));
    EXPECT_EQ(Prefs::GetInt("remote_Shared"), 5);
    // The second asset shares its key with the first, so it reads the 5 that the first one
    // registered.
    EXPECT_EQ(Value("shared_second.json")->Value(), 5);
    EXPECT_EQ(Prefs::GetInt("remote_CharacterIndex"), 0);
}

TEST_F(RemoteConfigTest, ActionsEnqueuedWhileTheQueueDrainsRunInTheSameFrame) {
    LoadManager();
    RemoteConfigManager& manager = *RemoteConfigManager::Instance;
    std::vector<int> ran;
    manager.EnqueueAction([&] {
        ran.push_back(1);
        manager.EnqueueAction([&] { ran.push_back(2); });
    });
    // The join ensures that action 3 is queued before the frame starts. The queue is then 1, 3,
    // and running 1 appends 2 behind them, which gives 1, 3, 2 within one frame. EnqueueAction is
    // thus called from another thread here.
    std::thread([&] { manager.EnqueueAction([&] { ran.push_back(3); }); }).join();
    world.Frame(kFrame);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

TEST_F(RemoteConfigTest, SettingsRejectAddressesThatAreNotHttp) {
    ReadContext ctx("settings/remote_config.json", nullptr);
    auto settings = std::make_shared<remote::RemoteConfigSettings>();
    // The readers are taken from the type registry, so the checks run the same field rules as a
    // settings file would, without needing a file.
    const TypeInfo* type = TypeRegistry::Get().Find("RemoteConfigSettings");
    ASSERT_NE(type, nullptr);
    for (const char* url : {"file:///etc/passwd", "ftp://host/x", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(type->fields.at("url")(settings.get(), Json(url), ctx), ContentError);
    }
    type->fields.at("url")(settings.get(), Json("https://config.example/a.json"), ctx);
    EXPECT_EQ(settings->url, "https://config.example/a.json");
    // A limit of zero bytes would leave no room for any document, so it is refused when the
    // settings are read.
    EXPECT_THROW(type->fields.at("maxBytes")(settings.get(), Json(0), ctx), ContentError);
}

}  // namespace
}  // namespace sr::test
