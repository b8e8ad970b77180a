// Audio: the engine's audio singleton. Every call goes to the recorder, then to the device
// backend if one is installed.
#include "platform/audio.h"
#include "platform/trace.h"

namespace sr {
namespace {

struct AudioState {
    // Also holds the current channel volumes, so they can be read, and handed to a later backend,
    // when no device is installed.
    AudioRecorder recorder;
    std::unique_ptr<AudioBackend> backend;
};

AudioState& State() {
    // Built on first use, so it doesn't depend on the order in which other static objects are
    // initialised.
    static AudioState state;
    return state;
}

// Volumes outside 0..1 would overdrive the mix; Clamp01 (platform/math.h) keeps them sane.

}  // namespace

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = State();
    s.backend = std::move(backend);
    if (!s.backend) return;
    // Volumes may have been set before this backend existed, so it is given the recorder's values
    // for both channels.
    for (AudioChannel c : {AudioChannel::Music, AudioChannel::Effects})
        s.backend->SetChannelVolume(c, s.recorder.ChannelVolume(c));
}

bool Audio::HasBackend() {
    return State().backend != nullptr;
}

void Audio::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    // Checked before anything is recorded, so a null clip leaves no trace, and the clip's name can
    // be read below.
    if (!clip) return;
    AudioState& s = State();
    // Clamped once up front, so the recorder, the trace and the backend see the same number: 1.5
    // becomes 1.
    volume = Clamp01(volume);
    s.recorder.PlayOneShot(clip, volume);
    Trace::Event("sound", {{"clip", clip->name}, {"volume", volume}});
    if (s.backend) s.backend->PlayOneShot(clip, volume);
}

// Follows the same path as PlayOneShot, except that no trace event is written for music.
void Audio::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip) return;
    AudioState& s = State();
    volume = Clamp01(volume);
    s.recorder.PlayMusic(clip, volume, loop);
    if (s.backend) s.backend->PlayMusic(clip, volume, loop);
}

void Audio::StopMusic() {
    AudioState& s = State();
    s.recorder.StopMusic();
    if (s.backend) s.backend->StopMusic();
}

void Audio::SetChannelVolume(AudioChannel channel, float volume) {
    AudioState& s = State();
    volume = Clamp01(volume);
    s.recorder.SetChannelVolume(channel, volume);
    if (s.backend) s.backend->SetChannelVolume(channel, volume);
}

float Audio::ChannelVolume(AudioChannel channel) {
    return State().recorder.ChannelVolume(channel);
}

const std::vector<AudioPlay>& Audio::Recorded() {
    // This refers to the recorder's own list and isn't a copy, so copy it to keep a snapshot
    // across a clear or reset.
    return State().recorder.Plays();
}

int Audio::RecordedCount(std::string_view clip) {
    return State().recorder.CountOf(clip);
}

const std::string& Audio::MusicClip() {
    return State().recorder.MusicClip();
}

void Audio::ClearRecorded() {
    State().recorder.Clear();
}

void Audio::Reset() {
    AudioState& s = State();
    s.backend.reset();
    // A fresh recorder brings both channel volumes back to 1 through its member defaults, as well
    // as dropping the recorded plays.
    s.recorder = AudioRecorder();
}

}  // namespace sr
