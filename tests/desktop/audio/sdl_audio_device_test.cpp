// SdlAudioDevice on SDL's disk driver: what the device mixed lands in a file we can read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/desktop/audio/sdl_audio_device.h"
#include "platform/log.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// A 440 Hz sine at half level, mono at 22050 Hz, so the device has to resample and widen it.
std::shared_ptr<const AudioClip> Sine(const std::string& name, double seconds) {
    const int rate = 22050;
    std::vector<float> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
    return AudioClip::FromSamples(name, rate, 1, std::move(samples));
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

class SdlAudioDeviceDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() /
                ("stackrun-disk-audio-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        Audio::Reset();
    }
    void TearDown() override {
        Audio::Reset();
        fs::remove(file_);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // The disk driver writes at real-time pace: wait until it has written `seconds` of output
    // (the generous limit only guards against a hang), then close the device so the file is
    // complete, and read it back as the device's float samples.
    std::vector<float> WrittenAfter(double seconds) {
        const auto want = std::uintmax_t(seconds * SdlAudioDevice::kSampleRate *
                                         SdlAudioDevice::kChannels * sizeof(float));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::error_code ec;
        while (fs::file_size(file_, ec) < want || ec) {
            if (std::chrono::steady_clock::now() > giveUp) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Audio::SetBackend(nullptr);
        std::ifstream in(file_, std::ios::binary);
        std::vector<float> samples(fs::file_size(file_, ec) / sizeof(float));
        in.read(reinterpret_cast<char*>(samples.data()),
                std::streamsize(samples.size() * sizeof(float)));
        EXPECT_GE(samples.size() * sizeof(float), want) << "the disk device stalled";
        return samples;
    }

    fs::path file_;
};

TEST_F(SdlAudioDeviceDiskTest, OneShotReachesTheDevice) {
    ASSERT_TRUE(SdlAudioDevice::Install());
    Audio::PlayOneShot(Sine("tone", 0.3));
    std::vector<float> samples = WrittenAfter(0.5);
    EXPECT_NEAR(Peak(samples), 0.5f, 0.02f);
    EXPECT_EQ(Audio::RecordedCount("tone"), 1) << "the recorder still sees device plays";
}

TEST_F(SdlAudioDeviceDiskTest, OverlappingEffectsAndMusicAreMixed) {
    ASSERT_TRUE(SdlAudioDevice::Install());
    Audio::PlayMusic(Sine("music", 0.1), 0.5f, true);  // loops: still sounding at the end
    // Constant levels, so the sum does not depend on which device buffer each play lands in.
    auto level = AudioClip::FromSamples("level", 22050, 1, std::vector<float>(6615, 0.4f));
    Audio::PlayOneShot(level);
    Audio::PlayOneShot(level);
    std::vector<float> samples = WrittenAfter(0.6);
    // Two effects at 0.4 plus music peaking at 0.25 would pass full scale; the mix clamps.
    EXPECT_EQ(Peak(samples), 1.0f);
    std::vector<float> tail(samples.end() - 4410, samples.end());
    EXPECT_NEAR(Peak(tail), 0.25f, 0.02f) << "only the looping music is left";
}

TEST_F(SdlAudioDeviceDiskTest, EffectsChannelAtZeroIsSilent) {
    ASSERT_TRUE(SdlAudioDevice::Install());
    Audio::SetChannelVolume(AudioChannel::Effects, 0.0f);
    Audio::PlayOneShot(Sine("tone", 0.3));
    EXPECT_EQ(Peak(WrittenAfter(0.4)), 0.0f);
}

TEST(SdlAudioDeviceTest, WithoutADeviceTheGameRunsSilently) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Audio::Reset();
    LogCapture log;
    EXPECT_FALSE(SdlAudioDevice::Install());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(Audio::HasBackend());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text.rfind("No audio device (", 0), 0u) << log.Lines()[0].text;
    Audio::PlayOneShot(Sine("tone", 0.1));
    EXPECT_EQ(Audio::RecordedCount("tone"), 1);
}

}  // namespace
}  // namespace sr
