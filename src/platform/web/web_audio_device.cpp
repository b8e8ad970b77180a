#include "platform/web/web_audio_device.h"

#include <emscripten.h>

#include <span>

#include "platform/log.h"

namespace sr {
namespace {

// clang-format off
// The page side. One AudioContext, made suspended; returns its sample rate, 0 when the browser
// has no Web Audio.
EM_JS(int, sr_audio_create, (), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context = new Context();
    var audio = Module["stackrunAudio"] = {context: context, node: null, started: false,
                                           paused: false};
    // Browsers let a page make sound only from a user gesture; these are the ones that count.
    var gestures = ["touchend", "mousedown", "keydown"];
    var start = function() {
        audio.started = true;
        if (!audio.paused) context.resume();
        gestures.forEach(function(type) { document.removeEventListener(type, start, true); });
    };
    gestures.forEach(function(type) { document.addEventListener(type, start, true); });
    return context.sampleRate;
});

// A processor node that asks the mixer for a block of interleaved samples at `block` and
// spreads them over its output channels.
EM_JS(void, sr_audio_connect, (void* mixer, float* block, int frames, int channels), {
    var audio = Module["stackrunAudio"];
    var node = audio.context.createScriptProcessor(frames, 0, channels);
    node.onaudioprocess = function(event) {
        var out = event.outputBuffer;
        Module["_sr_audio_mix"](mixer, block, out.length);
        var samples = HEAPF32.subarray(block >> 2, (block >> 2) + out.length * channels);
        for (var c = 0; c < channels; ++c) {
            var data = out.getChannelData(c);
            for (var i = 0; i < out.length; ++i) data[i] = samples[i * channels + c];
        }
    };
    node.connect(audio.context.destination);
    audio.node = node;
});

EM_JS(void, sr_audio_close, (), {
    var audio = Module["stackrunAudio"];
    if (!audio) return;
    if (audio.node) audio.node.disconnect();
    audio.context.close();
    delete Module["stackrunAudio"];
});

EM_JS(void, sr_audio_set_paused, (bool paused), {
    var audio = Module["stackrunAudio"];
    if (!audio) return;
    audio.paused = paused;
    if (paused) audio.context.suspend();
    else if (audio.started) audio.context.resume();
});
// clang-format on

}  // namespace

// Called by the page's processor node for every block.
extern "C" EMSCRIPTEN_KEEPALIVE void sr_audio_mix(AudioMixer* mixer, float* block, int frames) {
    mixer->Mix(std::span<float>(block, std::size_t(frames) * WebAudioDevice::kChannels));
}

WebAudioDevice::WebAudioDevice(int sampleRate)
    : mixer_(std::make_unique<AudioMixer>(sampleRate, kChannels)),
      block_(std::size_t(kBlockFrames) * kChannels, 0.0f) {}

std::unique_ptr<WebAudioDevice> WebAudioDevice::Open() {
    const int rate = sr_audio_create();
    if (rate <= 0) {
        Log::Info("No Web Audio in this browser; running without sound");
        return nullptr;
    }
    std::unique_ptr<WebAudioDevice> device(new WebAudioDevice(rate));
    sr_audio_connect(device->mixer_.get(), device->block_.data(), kBlockFrames, kChannels);
    return device;
}

bool WebAudioDevice::Install() {
    auto device = Open();
    if (!device) return false;
    Audio::SetBackend(std::move(device));
    return true;
}

WebAudioDevice::~WebAudioDevice() {
    sr_audio_close();  // no more pulls into the mixer or the block
}

void WebAudioDevice::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    mixer_->PlayOneShot(clip, volume);
}

void WebAudioDevice::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume,
                               bool loop) {
    mixer_->PlayMusic(clip, volume, loop);
}

void WebAudioDevice::StopMusic() {
    mixer_->StopMusic();
}

void WebAudioDevice::SetChannelVolume(AudioChannel channel, float volume) {
    mixer_->SetChannelVolume(channel, volume);
}

void WebAudioDevice::SetPaused(bool paused) {
    sr_audio_set_paused(paused);
}

}  // namespace sr
