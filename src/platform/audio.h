// Audio: clips, the backend interface and the engine's audio singleton.
//
// AudioClip holds decoded PCM (float, interleaved) and loads PCM WAV files with our own parser;
// a file's samples are read when first asked for, so a run that plays nothing never reads them.
// Audio is the facade the game calls; it forwards to an optional device backend (the desktop
// build installs an SDL2 one) and always records every play, so tests and the headless tool can
// assert on what sounded without a sound card.
//
// Two channels: Music (one track at a time, a new one replaces it) and Effects (overlapping
// one-shots). A channel's volume applies to everything sounding on it, now and later.
// All calls are made from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content.h"

namespace sr {

class AudioClip : public Asset {
  public:
    // Checks a PCM WAV file (8- or 16-bit, mono or stereo, any rate) from its chunk headers; its
    // samples are read by the first Samples(). On failure returns null and sets `error` to a
    // message that starts with the file's path. Never throws.
    [[nodiscard]] static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file,
                                                            std::string& error);
    // The same for bytes already in memory; `label` names the source in errors and becomes the
    // clip's name (its stem).
    [[nodiscard]] static std::shared_ptr<AudioClip> ParseWav(std::span<const std::byte> bytes,
                                                             const std::string& label,
                                                             std::string& error);
    // A clip made in code (tests, generated tones). `samples` are interleaved, -1..1.
    [[nodiscard]] static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate,
                                                                int channels,
                                                                std::vector<float> samples);

    [[nodiscard]] int SampleRate() const { return sampleRate_; }
    [[nodiscard]] int Channels() const { return channels_; }
    [[nodiscard]] std::size_t FrameCount() const { return frames_; }
    [[nodiscard]] double LengthSeconds() const {
        return sampleRate_ > 0 ? double(FrameCount()) / sampleRate_ : 0.0;
    }
    // FrameCount() frames. A file that can no longer be read when its samples are first asked
    // for is logged as an error naming it, and the clip is silence of its length.
    [[nodiscard]] const std::vector<float>& Samples() const;

  private:
    // Where a loaded file's samples are, until they are read.
    struct Source {
        std::filesystem::path file;
        std::size_t dataAt = 0;
        std::size_t dataBytes = 0;
        std::uint16_t bitsPerSample = 16;
    };
    int sampleRate_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
    mutable std::vector<float> samples_;
    mutable std::optional<Source> source_;
};

// Loader for AssetDatabase: "sounds/gem.wav" -> AudioClip named "gem". Throws ContentError
// naming the file when it cannot be read or parsed.
std::shared_ptr<AudioClip> LoadAudioClipAsset(const std::string& contentPath);
// Registers LoadAudioClipAsset for AudioClip fields (`std::shared_ptr<AudioClip>`).
void RegisterAudioClipLoader(AssetDatabase& database);

enum class AudioChannel { Music, Effects };

// One play as the recorder saw it. `volume` is the per-play scale given to the play call; the
// channel volume is separate (Audio::ChannelVolume).
struct AudioPlay {
    std::string clip;  // the clip's name
    AudioChannel channel = AudioChannel::Effects;
    bool oneShot = true;
    float volume = 1.0f;
    bool loop = false;  // music only
    bool operator==(const AudioPlay&) const = default;
};

// What plays the sound. Implementations must accept any call at any time on the main thread and
// never block it for long.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts an overlapping effect; effects still sounding keep going.
    virtual void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) = 0;
    // Replaces whatever the music channel plays and starts `clip` from its beginning.
    virtual void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume,
                           bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void SetChannelVolume(AudioChannel channel, float volume) = 0;
};

// Records plays and channel volumes; plays nothing.
class AudioRecorder : public AudioBackend {
  public:
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetChannelVolume(AudioChannel channel, float volume) override;

    [[nodiscard]] const std::vector<AudioPlay>& Plays() const { return plays_; }
    [[nodiscard]] int CountOf(std::string_view clip) const;
    [[nodiscard]] float ChannelVolume(AudioChannel channel) const;
    // The clip the music channel was last told to play, empty after StopMusic.
    [[nodiscard]] const std::string& MusicClip() const { return musicClip_; }
    void Clear();

  private:
    std::vector<AudioPlay> plays_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::string musicClip_;
};

// The engine's audio singleton. Without a device backend the game runs silently; the recorder
// sees every call either way. A null clip is ignored (an unset clip field plays nothing).
class Audio {
  public:
    // Installs the device backend (null removes it). The new backend is brought up to the
    // current channel volumes.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] static bool HasBackend();

    static void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume = 1.0f);
    static void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume = 1.0f,
                          bool loop = false);
    static void StopMusic();
    static void SetChannelVolume(AudioChannel channel, float volume);
    [[nodiscard]] static float ChannelVolume(AudioChannel channel);

    [[nodiscard]] static const std::vector<AudioPlay>& Recorded();
    [[nodiscard]] static int RecordedCount(std::string_view clip);
    [[nodiscard]] static const std::string& MusicClip();
    // Forgets recorded plays; channel volumes and the backend stay.
    static void ClearRecorded();
    // Back to the start state: no backend, nothing recorded, both channel volumes 1 (tests).
    static void Reset();
};

}  // namespace sr
