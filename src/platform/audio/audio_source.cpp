/*
 * Forwards a component's play, stop and volume calls to the static Audio interface, and registers
 * its fields and methods with the type registry. The channel field picks the path: music is
 * started with the loop flag, while effects start as one-shots, which take none. No handle to a
 * started sound is kept, so stopping and volume act on the whole channel, including what other
 * sources started there.
 */
#include "platform/audio_source.h"

namespace sr {

void AudioSource::Play() {
    if (!clip) return;
    if (channel == AudioChannel::Music)
        Audio::PlayMusic(clip, 1.0f, loop);
    else
        Audio::PlayOneShot(clip, 1.0f);
}

// Does nothing on the effects channel: one-shots run to their end.
void AudioSource::Stop() {
    if (channel == AudioChannel::Music) Audio::StopMusic();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    // One-shots overlap on the effects channel whatever this source's channel is.
    Audio::PlayOneShot(oneShotClip, volumeScale);
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    Audio::SetChannelVolume(channel, volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void RegisterAudioSourceType() {
    TypeRegistry::Get().Register<AudioSource>("AudioSource", [](TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip)
            .FieldFn("channel",
                     [](AudioSource& s, const Json& j, ReadContext& ctx) {
                         if (j == "music" || j == "Music")
                             s.channel = AudioChannel::Music;
                         else if (j == "effects" || j == "Effects" || j == "sfx")
                             s.channel = AudioChannel::Effects;
                         else
                             ctx.Fail("expected \"music\" or \"effects\"");
                     })
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .FieldFn("volume",
                     [](AudioSource& s, const Json& j, ReadContext& ctx) {
                         float v = 1.0f;
                         ReadValue(j, v, ctx);
                         // Sets the field directly instead of calling SetVolume(), so reading a
                         // source does not change the shared channel's volume.
                         s.volume_ = v;
                     })
            .Call("Play", &AudioSource::Play)
            .Call("Stop", &AudioSource::Stop);
    });
}

}  // namespace sr
