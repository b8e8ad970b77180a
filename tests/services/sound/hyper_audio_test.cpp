// Sound events and the audio manager: channels and volumes, the no-manager case, duplicates
// across scene loads, bad clip types, the event asset format, and the run's gem sound while box
// sounds are throttled.
#include <gtest/gtest.h>

#include "support/game_scene_test.h"

#include <fstream>

#include "game/game_types.h"
#include "platform/audio.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/player_controller.h"
#include "services/sound/hyper_audio_event.h"
#include "services/sound/hyper_audio_manager.h"

namespace sr::test {
namespace {

// Builds an event without any asset file. The clip is 80 silent mono samples at 8000 Hz, so 10 ms
// long, and its name is what the tests look for in the recorded playback.
std::shared_ptr<HyperAudioEvent> Event(const std::string& clip, HyperAudioEvent::ClipType type,
                                       float volume) {
    auto e = std::make_shared<HyperAudioEvent>();
    e->clip = AudioClip::FromSamples(clip, 8000, 1, std::vector<float>(80, 0.0f));
    e->clipType = type;
    e->volume = volume;
    return e;
}

// The audio calls are recorded by the platform layer, so the tests compare recorded clips,
// channels and volumes instead of listening to output.
class SoundTest : public GameSceneTest {
  protected:
    void Load(const std::string& path) {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    }
    // Writes the scene and returns its path for Load. Loading it twice is how a test gets a second
    // copy of the manager.
    std::string ManagerScene() {
        return WriteScene("sound_manager.json", R"({"type": "Scene", "objects": [
            {"name": "Audio", "components": [{"type": "HyperAudioManager"}]},
            {"name": "Level"}]})");
    }

    using Type = HyperAudioEvent::ClipType;
};

TEST_F(SoundTest, WithoutManagerEventsAreSkippedSilently) {
    LogCapture log;
    // No scene with a manager has been loaded, so the event has nowhere to play. It must return
    // without a recording and without a log line, or scenes without sound would fill the log.
    Event("gem", Type::sfx, 1.0f)->PlayClip();
    EXPECT_TRUE(Audio::Recorded().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundTest, EffectsOverlapAndTheLastVolumeHoldsTheChannel) {
    Load(ManagerScene());
    Event("a", Type::sfx, 0.3f)->PlayClip();
    Event("b", Type::sfx, 0.7f)->PlayClip();
    ASSERT_EQ(Audio::Recorded().size(), 2u);
    EXPECT_EQ(Audio::Recorded()[0].clip, "a");
    EXPECT_EQ(Audio::Recorded()[1].clip, "b");
    EXPECT_EQ(Audio::Recorded()[1].channel, AudioChannel::Effects);
    EXPECT_TRUE(Audio::Recorded()[1].oneShot);
    // The volume belongs to the channel and not to the single clip: 0.3 is set first, then 0.7
    // overwrites it for everything on Effects. Music keeps its own 1.0.
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(AudioChannel::Effects), 0.7f);
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(AudioChannel::Music), 1.0f);
}

TEST_F(SoundTest, MusicReplacesTheTrackAtTheNewVolumeWithoutLooping) {
    Load(ManagerScene());
    Event("theme", Type::music, 0.5f)->PlayClip();
    Event("boss", Type::music, 0.25f)->PlayClip();
    // Music has one current track, so the second event takes the place of the first, where effects
    // would overlap.
    EXPECT_EQ(Audio::MusicClip(), "boss");
    EXPECT_EQ(Audio::Recorded().back().channel, AudioChannel::Music);
    EXPECT_FALSE(Audio::Recorded().back().loop);
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(AudioChannel::Music), 0.25f);
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(AudioChannel::Effects), 1.0f);
}

TEST_F(SoundTest, UnknownClipTypeLogsAndPlaysNothing) {
    Load(ManagerScene());
    LogCapture log;
    // 7 lies outside the two named clip types, so it reaches the branch for a type without a
    // source.
    Event("odd", static_cast<Type>(7), 0.5f)->PlayClip();
    EXPECT_TRUE(Audio::Recorded().empty());
    // Comparing the whole vector also demands that there is exactly one error.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{">>> ERROR : clip type has NO audioSource"});
    // The event asked for 0.5. The channel is still at 1.0, so an unknown type must be turned away
    // before any volume is changed.
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(AudioChannel::Effects), 1.0f);
}

TEST(SoundEventContent, ClipTypeIsMusicOrSfxByNameOrNumber) {
    struct Case {
        const char* json;
        bool ok;
        HyperAudioEvent::ClipType type;
    };
    // The numbers follow the enum, 0 for music and 1 for sfx. The values on either side, -1 and 2,
    // are the nearest that must be refused.
    const Case cases[] = {{R"("music")", true, HyperAudioEvent::ClipType::music},
                          {R"("sfx")", true, HyperAudioEvent::ClipType::sfx},
                          {"0", true, HyperAudioEvent::ClipType::music},
                          {"1", true, HyperAudioEvent::ClipType::sfx},
                          {"2", false, {}},
                          {"-1", false, {}},
                          {R"("voice")", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ReadContext ctx("sfx/a.json", nullptr);
        // The scope adds the field's name to the context's path, which is how "/clipType" gets
        // into the error message checked below. It has to stay alive while the value is read.
        PathScope scope(ctx, "clipType");
        HyperAudioEvent::ClipType type = HyperAudioEvent::ClipType::sfx;
        bool ok = true;
        try {
            ReadValue(Json::parse(c.json), type, ctx);
        } catch (const ContentError& e) {
            ok = false;
            EXPECT_NE(std::string(e.what()).find("sfx/a.json: /clipType: expected"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ok, c.ok);
        // After a refused value the type is not looked at, because nothing is promised about it
        // then.
        if (c.ok) {
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST_F(SoundTest, FirstManagerSurvivesLoadsAndLaterCopiesRemoveThemselves) {
    Load(ManagerScene());
    HyperAudioManager* first = HyperAudioManager::Instance();
    ASSERT_NE(first, nullptr);
    // The pointers are kept to show later that the surviving manager still has the same sources
    // and did not build new ones.
    AudioSource* music = first->musicSource.Get();
    AudioSource* sfx = first->sfxSource.Get();
    ASSERT_TRUE(music && sfx);
    // Two separate sources are needed, since playing an effect through the music source could
    // disturb the running track.
    EXPECT_NE(music, sfx);
    Event("theme", Type::music, 0.5f)->PlayClip();

    Load(ManagerScene());  // the level scene again, with its own copy of the manager
    // The second manager is counted only after a frame, which lets its removal of itself take
    // effect.
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(HyperAudioManager::Instance(), first);
    EXPECT_EQ(first->musicSource.Get(), music);
    EXPECT_EQ(world.FindObjectsOfType<HyperAudioManager>().size(), 1u);
    // The track started before the reload is still the current one, so the leaving copy must not
    // stop or reset the music.
    EXPECT_EQ(Audio::MusicClip(), "theme");
    Event("gem", Type::sfx, 1.0f)->PlayClip();
    // A count of 2 would mean that both managers had answered the event.
    EXPECT_EQ(Audio::RecordedCount("gem"), 1);
}

TEST_F(SoundTest, EventAssetsReadTheirChannelByNameOrNumber) {
    auto gem = AssetDatabase::Get().Load<HyperAudioEvent>("sound_events/gem.json");
    EXPECT_EQ(gem->clipType, Type::sfx);
    ASSERT_NE(gem->clip, nullptr);
    EXPECT_EQ(gem->clip->name, "gem");
    EXPECT_EQ(AssetDatabase::Get().Load<HyperAudioEvent>("sound_events/music.json")->clipType,
              Type::music);

    HyperAudioEvent fresh;  // a freshly authored event: effects at full volume
    EXPECT_EQ(fresh.clipType, Type::sfx);
    EXPECT_FLOAT_EQ(fresh.volume, 1.0f);

    ReadContext ctx("event.json", nullptr);
    // One variable is used for both reads, so each must overwrite the other's result: sfx becomes
    // music, then music becomes sfx again.
    Type type = Type::sfx;
    ReadValue(Json(0), type, ctx);
    EXPECT_EQ(type, Type::music);
    ReadValue(Json("sfx"), type, ctx);
    EXPECT_EQ(type, Type::sfx);
    EXPECT_THROW(ReadValue(Json("loud"), type, ctx), ContentError);
}

// With the run's own controller: a gem picked up right after a box still sounds, though the box
// sound has just closed the throttle; a second box that soon is silent.
TEST_F(SoundTest, GemSoundPlaysWhileBoxSoundsAreThrottled) {
    // The gem and the second box lie 0.1 and 0.2 units behind the first box, so the running player
    // reaches all three within a very short time. Wider gaps could let the throttle open again
    // before BoxB.
    Load(WriteScene("sound_run.json", R"({"type": "Scene", "objects": [
        {"name": "Audio", "components": [{"type": "HyperAudioManager"}]},
        {"template": "templates/level_managers.json"},
            {"name": "UIManager", "components": [{"type": "UIManager"}]},
        {"template": "templates/player.json"},
        {"template": "templates/camera_rig.json",
         "components": {"CameraController": {"Target": "Player"}}},
        {"template": "templates/ground.json", "position": [0, 0, 10], "scale": [6, 1, 30]},
        {"template": "templates/loose_box.json", "name": "BoxA", "position": [0, 0, 4]},
        {"template": "templates/gem.json", "position": [0, 0, 4.1]},
        {"template": "templates/loose_box.json", "name": "BoxB", "position": [0, 0, 4.2]}]})"));
    world.Input().pointerDown = world.Input().pointerHeld = true;  // the first touch
    world.Frame(1.0f / 60.0f);
    world.Input().pointerHeld = false;
    PlayerController* player = PlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    // The loop ends as soon as the stack reaches 3, or after 90 frames, 1.5 s of game time, if it
    // does not. The assertion after it tells the two endings apart.
    for (int i = 0; i < 90 && player->CurrentStackNum < 3; ++i) world.Frame(1.0f / 60.0f);
    ASSERT_EQ(player->CurrentStackNum, 3);
    EXPECT_EQ(Audio::RecordedCount("gem"), 1);
    // Both boxes were collected but only one pickup sound was recorded, while the gem in between
    // was heard.
    EXPECT_EQ(Audio::RecordedCount("box_pickup"), 1);
}

}  // namespace
}  // namespace sr::test
