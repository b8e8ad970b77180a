// Audio: the singleton records every play in order and forwards it to an installed backend.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio.h"

namespace sr {
namespace {

// Exercises the static audio interface through its record of plays and through a backend that logs
// each call as text. The clips are two samples long, since their names and not their sound
// identify them in the results. The interface keeps its state between calls, so the fixture resets
// it around each test. Plays are recorded whether or not a backend is installed, which lets most
// tests run without one.
std::shared_ptr<const AudioClip> Clip(const std::string& name) {
    return AudioClip::FromSamples(name, 8000, 1, {0.5f, -0.5f});
}

// A backend that writes down what reached it, to check the facade forwards everything.
class SpyBackend : public AudioBackend {
  public:
    // Keeps a reference to the caller's list, which lets the test read the log after handing over
    // ownership of the backend.
    explicit SpyBackend(std::vector<std::string>& log) : log_(log) {}
    void PlayOneShot(const std::shared_ptr<const AudioClip>& c, float v) override {
        log_.push_back("shot " + c->name + " " + std::to_string(v));
    }
    void PlayMusic(const std::shared_ptr<const AudioClip>& c, float v, bool loop) override {
        // The volume is printed with six decimals, so 1 appears as 1.000000 in the expected text.
        log_.push_back("music " + c->name + " " + std::to_string(v) + (loop ? " loop" : ""));
    }
    void StopMusic() override { log_.push_back("stop"); }
    void SetChannelVolume(AudioChannel ch, float v) override {
        log_.push_back(std::string(ch == AudioChannel::Music ? "music" : "effects") + " volume " +
                       std::to_string(v));
    }

  private:
    // Belongs to the test and must outlive this backend.
    std::vector<std::string>& log_;
};

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { Audio::Reset(); }
    void TearDown() override { Audio::Reset(); }
};

TEST_F(AudioTest, RecordsPlaysInOrder) {
    auto gem = Clip("gem");
    Audio::PlayOneShot(gem, 0.8f);
    Audio::PlayMusic(Clip("music_loop"), 0.5f, true);
    Audio::PlayOneShot(gem);
    Audio::PlayOneShot(Clip("box_pickup"), 1.0f);

    // The third field is true for a one-shot and false for music, and the last is the loop flag.
    // The second gem gives no volume and is recorded at 1.
    const std::vector<AudioPlay> expected = {
        {"gem", AudioChannel::Effects, true, 0.8f, false},
        {"music_loop", AudioChannel::Music, false, 0.5f, true},
        {"gem", AudioChannel::Effects, true, 1.0f, false},
        {"box_pickup", AudioChannel::Effects, true, 1.0f, false},
    };
    EXPECT_EQ(Audio::Recorded(), expected);
    EXPECT_EQ(Audio::RecordedCount("gem"), 2);
    EXPECT_EQ(Audio::RecordedCount("box_pickup"), 1);
    EXPECT_EQ(Audio::RecordedCount("lose"), 0);
    EXPECT_EQ(Audio::MusicClip(), "music_loop");

    Audio::ClearRecorded();
    EXPECT_TRUE(Audio::Recorded().empty());
}

TEST_F(AudioTest, ChannelVolumesAreSeparateAndLastOneWins) {
    EXPECT_EQ(Audio::ChannelVolume(AudioChannel::Music), 1.0f);
    EXPECT_EQ(Audio::ChannelVolume(AudioChannel::Effects), 1.0f);
    Audio::SetChannelVolume(AudioChannel::Effects, 0.3f);
    Audio::SetChannelVolume(AudioChannel::Effects, 0.6f);
    Audio::SetChannelVolume(AudioChannel::Music, 0.2f);
    EXPECT_EQ(Audio::ChannelVolume(AudioChannel::Effects), 0.6f);
    EXPECT_EQ(Audio::ChannelVolume(AudioChannel::Music), 0.2f);
    // Out-of-range volumes are clamped, so 7 is stored as 1.
    Audio::SetChannelVolume(AudioChannel::Music, 7.0f);
    EXPECT_EQ(Audio::ChannelVolume(AudioChannel::Music), 1.0f) << "volume is 0..1";
}

// A null clip is ignored, leaving no entry in the record.
TEST_F(AudioTest, NullClipPlaysNothing) {
    Audio::PlayOneShot(nullptr);
    Audio::PlayMusic(nullptr);
    EXPECT_TRUE(Audio::Recorded().empty());
}

TEST_F(AudioTest, ForwardsToTheBackendAndKeepsRecording) {
    std::vector<std::string> log;
    // Set before the backend exists, so the 0.5 in the log can only come from the install passing
    // on the current volumes.
    Audio::SetChannelVolume(AudioChannel::Effects, 0.5f);
    Audio::SetBackend(std::make_unique<SpyBackend>(log));
    EXPECT_TRUE(Audio::HasBackend());
    Audio::PlayOneShot(Clip("gem"), 1.0f);
    Audio::PlayMusic(Clip("music_loop"), 1.0f, false);
    Audio::StopMusic();

    const std::vector<std::string> expected = {
        "music volume 1.000000", "effects volume 0.500000",  // brought up to date on install
        "shot gem 1.000000", "music music_loop 1.000000", "stop"};
    EXPECT_EQ(log, expected);
    // Only the two plays are recorded; the stop and the volume changes reach the backend but leave
    // no entry.
    EXPECT_EQ(Audio::Recorded().size(), 2u);
    // Stopping clears the name of the current music.
    EXPECT_EQ(Audio::MusicClip(), "");

    Audio::SetBackend(nullptr);
    EXPECT_FALSE(Audio::HasBackend());
    Audio::PlayOneShot(Clip("gem"));
    // With the backend removed the log stays as it was, while the record still counts the second
    // gem.
    EXPECT_EQ(log.size(), expected.size());
    EXPECT_EQ(Audio::RecordedCount("gem"), 2);
}

}  // namespace
}  // namespace sr
