// AudioMixer: the mixing core behind a device backend, free of any device API.
//
// The main thread queues commands (play, stop, volume) under a short lock; the device's audio
// thread drains the queue at the start of every Mix() and then sums one music voice and any
// number of effect voices into the buffer. Clips are converted to the mixing format on the main
// thread (and cached per clip) so the audio thread only adds numbers.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace sr {

class AudioMixer : public AudioBackend {
  public:
    // Beyond this many overlapping effects the oldest is cut, so a burst cannot grow the mix.
    static constexpr std::size_t kMaxEffects = 32;

    AudioMixer(int sampleRate, int channels);

    // Main thread.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetChannelVolume(AudioChannel channel, float volume) override;

    // Audio thread: fills `out` (interleaved frames in the mixing format).
    void Mix(std::span<float> out);

    [[nodiscard]] int SampleRate() const { return sampleRate_; }
    [[nodiscard]] int Channels() const { return channels_; }

  private:
    using Pcm = std::shared_ptr<const std::vector<float>>;
    struct Command {
        enum class Kind { OneShot, Music, StopMusic, Volume } kind;
        Pcm pcm;
        float volume = 1.0f;
        bool loop = false;
        AudioChannel channel = AudioChannel::Effects;
    };
    struct Voice {
        Pcm pcm;
        std::size_t pos = 0;
        float gain = 1.0f;
        bool loop = false;
    };
    struct CacheEntry {
        std::weak_ptr<const AudioClip> clip;
        Pcm pcm;
    };

    Pcm Converted(const std::shared_ptr<const AudioClip>& clip);
    void Push(Command command);
    void Apply(Command& command);
    // Adds the voice into `out`; false once it has played to its end.
    bool MixVoice(Voice& voice, std::span<float> out, float channelVolume) const;

    const int sampleRate_;
    const int channels_;

    // Main thread only.
    std::unordered_map<const AudioClip*, CacheEntry> cache_;

    std::mutex queueMutex_;
    std::vector<Command> queue_;  // guarded by queueMutex_

    // Audio thread only.
    std::vector<Command> draining_;
    std::vector<Voice> effects_;
    Voice music_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace sr
