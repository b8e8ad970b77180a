// AudioMixer and ConvertPcm: what the device backend actually sums, without a device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/pcm_convert.h"

namespace sr {
namespace {

// A constant-level mono clip at the mixer's rate, so mixed values are easy to predict.
std::shared_ptr<const AudioClip> Level(const std::string& name, float level, int frames) {
    return AudioClip::FromSamples(name, 1000, 1, std::vector<float>(std::size_t(frames), level));
}

// The buffer starts at 99 so that a mixer which added to it, or left part of it untouched, would
// show up in the result.
std::vector<float> Mix(AudioMixer& mixer, int frames) {
    std::vector<float> out(std::size_t(frames) * mixer.Channels(), 99.0f);
    mixer.Mix(out);
    return out;
}

TEST(AudioMixerTest, SilentWithNothingPlaying) {
    AudioMixer mixer(1000, 2);
    EXPECT_EQ(Mix(mixer, 4), std::vector<float>(8, 0.0f));
}

TEST(AudioMixerTest, OneShotsOverlapAndShareTheChannelVolume) {
    AudioMixer mixer(1000, 1);
    auto a = Level("a", 0.25f, 4);
    mixer.PlayOneShot(a, 1.0f);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.25f, 0.25f}));
    // A second play of the same clip overlaps the first instead of restarting it.
    mixer.PlayOneShot(a, 1.0f);
    // The first play has two of its four frames left and the second starts now, so 0.25 + 0.25 =
    // 0.5.
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.5f, 0.5f}));
    // The channel volume reaches the effect that is still sounding.
    mixer.SetChannelVolume(AudioChannel::Effects, 0.5f);
    // The first play has ended and the second has two frames left: 0.25 * 0.5 = 0.125 twice, then
    // silence.
    EXPECT_EQ(Mix(mixer, 3), (std::vector<float>{0.125f, 0.125f, 0.0f}));
}

TEST(AudioMixerTest, MusicReplacesStopsAndLoops) {
    AudioMixer mixer(1000, 1);
    mixer.PlayMusic(Level("one", 0.5f, 3), 1.0f, false);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.5f, 0.5f}));
    // The old clip still has a frame left, so hearing only the new one proves the replacement.
    // Five frames from a two-frame clip make the loop wrap inside a single mix.
    mixer.PlayMusic(AudioClip::FromSamples("two", 1000, 1, {0.1f, 0.2f}), 1.0f, true);
    mixer.SetChannelVolume(AudioChannel::Music, 0.5f);
    EXPECT_EQ(Mix(mixer, 5), (std::vector<float>{0.05f, 0.1f, 0.05f, 0.1f, 0.05f}));
    mixer.StopMusic();
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.0f, 0.0f}));

    mixer.SetChannelVolume(AudioChannel::Music, 1.0f);
    mixer.PlayMusic(Level("once", 0.5f, 2), 1.0f, false);
    // The clip ends inside this mix, so the rest of the buffer must be filled with silence.
    EXPECT_EQ(Mix(mixer, 3), (std::vector<float>{0.5f, 0.5f, 0.0f})) << "plays once, then stops";
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.0f, 0.0f}));
}

TEST(AudioMixerTest, ClampsTheSumAndCapsVoices) {
    AudioMixer mixer(1000, 1);
    auto loud = Level("loud", 0.9f, 100);
    // Starts eight plays more than the limit; the clip is long enough that none ends before the
    // second mix.
    for (std::size_t i = 0; i < AudioMixer::kMaxEffects + 8; ++i) mixer.PlayOneShot(loud, 1.0f);
    EXPECT_EQ(Mix(mixer, 1), (std::vector<float>{1.0f}));
    // The clamp hides how many voices sound, so the volume is lowered until the sum stays below 1.
    // Each voice then adds 0.009, which keeps the count readable as long as the limit is at most
    // 111.
    mixer.SetChannelVolume(AudioChannel::Effects, 0.01f);
    std::vector<float> out = Mix(mixer, 1);
    EXPECT_NEAR(out[0], 0.9f * 0.01f * AudioMixer::kMaxEffects, 1e-4f);
}

TEST(PcmConvertTest, ResamplesAndMapsChannels) {
    auto mono = AudioClip::FromSamples("m", 1000, 1, {0.0f, 1.0f, 0.0f, -1.0f});
    EXPECT_EQ(ConvertPcm(*mono, 1000, 1), mono->Samples());
    // Doubling the rate puts the midpoint between neighbouring samples; past the last sample there
    // is nothing to blend with, so -1 is held.
    EXPECT_EQ(ConvertPcm(*mono, 2000, 1),
              (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -1.0f}));
    // Halving the rate picks samples 0 and 2, both 0, and mono is copied to both channels.
    EXPECT_EQ(ConvertPcm(*mono, 500, 2), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    auto stereo = AudioClip::FromSamples("s", 1000, 2, {1.0f, 0.0f, -1.0f, -0.5f});
    // Stereo becomes mono by averaging each frame: (1 + 0) / 2 = 0.5 and (-1 - 0.5) / 2 = -0.75.
    EXPECT_EQ(ConvertPcm(*stereo, 1000, 1), (std::vector<float>{0.5f, -0.75f}));
    EXPECT_EQ(ConvertPcm(*stereo, 1000, 2), stereo->Samples());
    EXPECT_TRUE(ConvertPcm(*AudioClip::FromSamples("e", 1000, 1, {}), 1000, 2).empty());
}

}  // namespace
}  // namespace sr
