// AudioMixer: command queue, clip cache and the summing loop.
#include "platform/audio/audio_mixer.h"

#include <algorithm>

#include "platform/audio/pcm_convert.h"

namespace sr {

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(sampleRate), channels_(channels) {
    // Reserved up front so the audio thread does not allocate while mixing.
    effects_.reserve(kMaxEffects + 1);
    // Every Mix() swaps this buffer with queue_, so the two vectors take turns and the reserved
    // capacity moves to the queue after the first call.
    draining_.reserve(64);
}

// Main thread only, because cache_ has no lock. The key is the clip's address, which a later clip
// can reuse, so a hit also needs the stored weak_ptr to be alive.
AudioMixer::Pcm AudioMixer::Converted(const std::shared_ptr<const AudioClip>& clip) {
    auto it = cache_.find(clip.get());
    if (it != cache_.end() && !it->second.clip.expired()) return it->second.pcm;
    // Sweeping on a miss keeps dead clips from piling up. A voice still playing such a clip holds
    // its own reference to the samples.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.clip.expired(); });
    auto pcm =
        std::make_shared<const std::vector<float>>(ConvertPcm(*clip, sampleRate_, channels_));
    cache_[clip.get()] = CacheEntry{clip, pcm};
    return pcm;
}

void AudioMixer::Push(Command command) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(command));
}

// Converted() runs while the command is being built, before Push() takes the lock, so a slow
// conversion does not hold up Mix().
void AudioMixer::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    Push({Command::Kind::OneShot, Converted(clip), volume});
}

void AudioMixer::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    Push({Command::Kind::Music, Converted(clip), volume, loop});
}

void AudioMixer::StopMusic() {
    Push({Command::Kind::StopMusic, nullptr});
}

void AudioMixer::SetChannelVolume(AudioChannel channel, float volume) {
    Push({Command::Kind::Volume, nullptr, volume, false, channel});
}

void AudioMixer::Apply(Command& c) {
    switch (c.kind) {
        case Command::Kind::OneShot:
            // New voices go to the back and removal keeps their order, so the front is the oldest.
            // With 32 playing, a 33rd start drops that one first.
            if (effects_.size() >= kMaxEffects) effects_.erase(effects_.begin());
            effects_.push_back({std::move(c.pcm), 0, c.volume, false});
            break;
        case Command::Kind::Music:
            music_ = {std::move(c.pcm), 0, c.volume, c.loop};
            break;
        case Command::Kind::StopMusic:
            music_ = {};
            break;
        case Command::Kind::Volume:
            (c.channel == AudioChannel::Music ? musicVolume_ : effectsVolume_) = c.volume;
            break;
    }
}

// Adds to what `out` already holds, so the caller must clear it first. voice.pos carries over from
// one buffer to the next.
bool AudioMixer::MixVoice(Voice& voice, std::span<float> out, float channelVolume) const {
    if (!voice.pcm || voice.pcm->empty()) return false;
    const std::vector<float>& pcm = *voice.pcm;
    const float gain = voice.gain * channelVolume;
    for (float& sample : out) {
        // Checked before each read so a loop can wrap inside a buffer: 3 samples into 5 slots read
        // 0, 1, 2, 0, 1 and leave pos at 2.
        if (voice.pos >= pcm.size()) {
            if (!voice.loop) return false;
            voice.pos = 0;
        }
        sample += pcm[voice.pos++] * gain;
    }
    // A clip that ends exactly at the buffer's end is finished now, rather than holding its slot
    // until the next call.
    return voice.pos < pcm.size() || voice.loop;
}

void AudioMixer::Mix(std::span<float> out) {
    {
        // Only a swap under the lock, so the main thread never waits on the mixing loop.
        std::lock_guard lock(queueMutex_);
        draining_.swap(queue_);
    }
    for (Command& c : draining_) Apply(c);
    // Must be empty before the next swap, or the old commands would return to queue_ and run
    // again.
    draining_.clear();

    std::fill(out.begin(), out.end(), 0.0f);
    if (!MixVoice(music_, out, musicVolume_)) music_ = {};
    // The predicate does the mixing, so each effect is summed and, if finished, removed in the
    // same pass.
    std::erase_if(effects_, [&](Voice& v) { return !MixVoice(v, out, effectsVolume_); });
    // Clamps the sum, not the voices: 0.8 + 0.7 becomes 1.0.
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace sr
