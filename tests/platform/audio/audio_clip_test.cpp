// AudioClip::LoadWav: our generated sounds load; malformed files are refused with the file named;
// a file that changes before its samples are first read cannot crash the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// Builds WAV bytes field by field, so a test can break exactly one of them.
struct WavBuilder {
    // The defaults describe a valid file: uncompressed 16-bit mono at 8000 Hz with two frames, so
    // a test that sets one field leaves the others valid.
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::vector<std::uint8_t> data = {0x00, 0x40, 0x00, 0xC0};  // +0.5, -0.5
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    bool extraChunkFirst = false;

    // Without the extra chunk the RIFF header fills bytes 0-11, the 'fmt ' chunk 12-35 and the
    // 'data' header 36-43, and samples start at 44. The default file is therefore 48 bytes. The
    // truncating tests cut at offsets that depend on this layout, so changing it moves what they
    // break.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out;
        // WAV numbers are little-endian, so the low byte goes first whatever the host's byte
        // order; u32 builds on this by writing its low half first.
        auto u16 = [&](std::uint32_t v) {
            out.push_back(std::uint8_t(v));
            out.push_back(std::uint8_t(v >> 8));
        };
        auto u32 = [&](std::uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        auto id = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
        id(riff);
        u32(0);  // patched below
        id(wave);
        if (extraChunkFirst) {  // an odd-sized chunk we must skip, padding byte included
            id("LIST");
            // The size field counts the three payload bytes but not the padding byte. A reader
            // that trusts 3 alone lands one byte early and misses the 'fmt ' id.
            u32(3);
            out.insert(out.end(), {'a', 'b', 'c', 0});
        }
        id("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        // Bytes per second, then bytes per frame: the defaults give 8000 * 1 * 16 / 8 = 16000 and
        // 1 * 16 / 8 = 2.
        u32(rate * channels * bits / 8);
        u16(channels * bits / 8);
        u16(bits);
        id("data");
        u32(std::uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        // The RIFF size leaves out the tag and the size field itself, hence the 8: a 48-byte file
        // stores 40. It is known only once all chunks are written, so it is patched in at bytes
        // 4-7.
        std::uint32_t riffSize = std::uint32_t(out.size() - 8);
        for (int i = 0; i < 4; ++i) out[4 + i] = std::uint8_t(riffSize >> (8 * i));
        return out;
    }
};

// Gives each test its own scratch directory, created before the body and removed after it, even
// when an ASSERT ends the body early.
class AudioClipFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests running in parallel processes from sharing, or
        // deleting, each other's files.
        dir_ = fs::temp_directory_path() /
               ("stackrun-audio-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A name may contain a subdirectory, but that directory must already exist, since opening a
    // stream does not create it.
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before a caller loads, truncates or removes the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    fs::path dir_;
};

TEST(AudioClipTest, EveryGeneratedSoundLoads) {
    const fs::path sounds = fs::path(STACKRUN_SOURCE_DIR) / "content" / "sounds";
    // Counted because a directory with no WAVs would run none of the checks in the loop and pass.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(sounds)) {
        if (entry.path().extension() != ".wav") continue;
        ++count;
        std::string error;
        auto clip = AudioClip::LoadWav(entry.path(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(clip->name, entry.path().stem().string());
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GT(clip->LengthSeconds(), 0.05) << entry.path();
        // The peak is taken over absolute values, and exactly 1.0 is allowed because the lowest
        // 16-bit sample, -32768, decodes to -1.0.
        float peak = 0;
        for (float s : clip->Samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.5f) << entry.path() << " is nearly silent";
        EXPECT_LE(peak, 1.0f);
    }
    EXPECT_GT(count, 0) << "no WAVs in " << sounds;

    std::string error;
    auto music = AudioClip::LoadWav(sounds / "music_loop.wav", error);
    ASSERT_TRUE(music) << error;
    EXPECT_EQ(music->SampleRate(), 22050);
    EXPECT_GE(music->LengthSeconds(), 8.0);
    EXPECT_LE(music->LengthSeconds(), 16.0);
}

TEST_F(AudioClipFileTest, DecodesSampleValuesOfEachLayout) {
    struct Case {
        const char* name;
        std::uint16_t channels, bits;
        std::vector<std::uint8_t> data;
        std::vector<float> expected;
    };
    // 16-bit samples are signed and divided by 32768: bytes 00 40 are 0x4000, so 16384 / 32768 =
    // 0.5. 8-bit samples are unsigned around 128: 192 gives (192 - 128) / 128 = 0.5. Stereo values
    // stay interleaved in file order.
    const Case cases[] = {
        {"mono16", 1, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F}, {0.5f, -0.5f, 32767 / 32768.0f}},
        {"stereo16", 2, 16, {0x00, 0x80, 0x00, 0x00}, {-1.0f, 0.0f}},
        {"mono8", 1, 8, {0, 128, 192}, {-1.0f, 0.0f, 0.5f}},
        {"stereo8", 2, 8, {64, 255}, {-0.5f, 127 / 128.0f}},
    };
    for (const Case& c : cases) {
        WavBuilder wav;
        wav.channels = c.channels;
        wav.bits = c.bits;
        wav.rate = 11025;
        wav.data = c.data;
        // Moves the 'fmt ' chunk from byte 12 to byte 24, so the loader has to walk the chunks
        // rather than rely on fixed offsets.
        wav.extraChunkFirst = true;
        std::string error;
        auto clip = AudioClip::LoadWav(Write(std::string(c.name) + ".wav", wav.Bytes()), error);
        ASSERT_TRUE(clip) << c.name << ": " << error;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->Channels(), c.channels) << c.name;
        EXPECT_EQ(clip->SampleRate(), 11025) << c.name;
        // Exact comparison works here because every expected value is a fraction over a power of
        // two that a float holds without rounding.
        EXPECT_EQ(clip->Samples(), c.expected) << c.name;
    }
}

TEST_F(AudioClipFileTest, RefusesMalformedFilesNamingTheFile) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // part of the message after the path
    };
    WavBuilder good;
    std::vector<std::uint8_t> whole = good.Bytes();
    // Drops n bytes from the end while the size fields keep their old values: cut(1) leaves 3 of
    // the 4 bytes the 'data' chunk announces.
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(whole.begin(), whole.end() - n);
    };
    // Starts from a fresh builder each time, so no change carries over into the next case.
    auto with = [&](auto change) {
        WavBuilder w;
        change(w);
        return w.Bytes();
    };
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"truncated_data", cut(1), "truncated 'data' chunk"},
        {"truncated_fmt", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30),
         "truncated 'fmt ' chunk"},
        {"header_only", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 12),
         "no 'fmt ' chunk"},
        {"wrong_riff", with([](WavBuilder& w) { w.riff = "RIFX"; }), "not a WAV file"},
        {"wrong_wave", with([](WavBuilder& w) { w.wave = "AVI "; }), "not a WAV file"},
        {"float_format", with([](WavBuilder& w) { w.format = 3; }), "unsupported format 3"},
        {"adpcm_format", with([](WavBuilder& w) { w.format = 2; }), "unsupported format 2"},
        {"24_bit", with([](WavBuilder& w) {
             w.bits = 24;
             // Three bytes make one whole 24-bit mono frame, leaving the sample size as the only
             // thing to refuse.
             w.data = {0, 0, 0};
         }),
         "unsupported sample size 24"},
        {"six_channels", with([](WavBuilder& w) { w.channels = 6; }), "unsupported channel count"},
        {"zero_rate", with([](WavBuilder& w) { w.rate = 0; }), "invalid sample rate"},
        {"half_frame", with([](WavBuilder& w) {
             // Three bytes are one and a half frames of 2 bytes each.
             w.data = {1, 2, 3};
         }),
         "not a whole number"},
    };
    for (const Case& c : cases) {
        fs::path path = Write(std::string(c.name) + ".wav", c.bytes);
        std::string error;
        auto clip = AudioClip::LoadWav(path, error);
        EXPECT_FALSE(clip) << c.name;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(AudioClipFileTest, MissingFileIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav(dir_ / "nope.wav", error));
    EXPECT_EQ(error, (dir_ / "nope.wav").string() + ": cannot open the file");
}

TEST_F(AudioClipFileTest, AFileThatBreaksBeforeItsSamplesAreReadIsSilenceOfItsLength) {
    WavBuilder wav;
    wav.channels = 2;
    // Two stereo frames of non-zero samples, so the silence expected below cannot be mistaken for
    // the file's own content.
    wav.data = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x40, 0x00, 0xC0};
    for (const char* change : {"truncated", "removed"}) {
        fs::path path = Write(std::string(change) + ".wav", wav.Bytes());
        std::string error;
        // Loading must succeed while the file is still whole; the damage comes afterwards, before
        // the first call to Samples().
        auto clip = AudioClip::LoadWav(path, error);
        ASSERT_TRUE(clip) << error;
        if (std::string(change) == "removed")
            fs::remove(path);
        else
            fs::resize_file(path, 40);
        // Has to exist before the first read, since that is when the error is logged.
        LogCapture log;
        EXPECT_EQ(clip->FrameCount(), 2u);
        // Two frames of two channels give four zeros, the length the intact file had.
        EXPECT_EQ(clip->Samples(), std::vector<float>(4, 0.0f)) << change;
        ASSERT_EQ(log.Errors().size(), 1u) << change;
        EXPECT_NE(log.Errors()[0].find(path.string()), std::string::npos) << log.Errors()[0];
    }
}

TEST_F(AudioClipFileTest, LoadsThroughTheAssetDatabase) {
    WavBuilder wav;
    fs::create_directories(dir_ / "sounds");
    Write("sounds/pop.wav", wav.Bytes());
    // Only the 4-byte tag, which is shorter than the 12-byte RIFF header.
    Write("sounds/bad.wav", {'R', 'I', 'F', 'F'});
    AssetDatabase database;
    database.SetContentRoot(dir_);
    RegisterAudioClipLoader(database);

    auto clip = database.Load<AudioClip>("sounds/pop.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "pop");
    EXPECT_EQ(database.Load<AudioClip>("sounds/pop.wav"), clip) << "loaded once, then shared";

    try {
        (void)database.Load<AudioClip>("sounds/bad.wav");
        FAIL() << "a bad WAV loaded";
    } catch (const ContentError& e) {
        // The error names the path as it was requested, relative to the content root, not the full
        // path on disk.
        EXPECT_EQ(e.File(), "sounds/bad.wav");
        EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sr
