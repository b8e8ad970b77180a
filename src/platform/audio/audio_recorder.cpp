// AudioRecorder: the headless backend; remembers every play so tests can count them.
#include <algorithm>

#include "platform/audio.h"

namespace sr {

// Needs a non-null clip, since its name is what gets recorded.
void AudioRecorder::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    plays_.push_back({clip->name, AudioChannel::Effects, true, volume, false});
}

void AudioRecorder::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume,
                              bool loop) {
    plays_.push_back({clip->name, AudioChannel::Music, false, volume, loop});
    musicClip_ = clip->name;
}

// Forgets only the current music; the earlier PlayMusic() entry stays in plays_ and still counts.
void AudioRecorder::StopMusic() {
    musicClip_.clear();
}

void AudioRecorder::SetChannelVolume(AudioChannel channel, float volume) {
    (channel == AudioChannel::Music ? musicVolume_ : effectsVolume_) = volume;
}

// Counts effect and music plays together, by exact name, including plays that were stopped since.
int AudioRecorder::CountOf(std::string_view clip) const {
    return int(std::count_if(plays_.begin(), plays_.end(),
                             [clip](const AudioPlay& p) { return p.clip == clip; }));
}

float AudioRecorder::ChannelVolume(AudioChannel channel) const {
    return channel == AudioChannel::Music ? musicVolume_ : effectsVolume_;
}

// Resets the counts only. The current music name and both channel volumes carry over.
void AudioRecorder::Clear() {
    plays_.clear();
}

}  // namespace sr
