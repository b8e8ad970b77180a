// SdlAudioDevice: opens SDL's audio subsystem and device, and runs the mixer in its callback.
#include "platform/desktop/audio/sdl_audio_device.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/log.h"

namespace sr {
namespace {

// With no sound card SDL falls through to ALSA (and sndio, which sits on ALSA here), whose failed
// open spams stderr. When the user has not chosen a driver and the machine has no sound devices,
// leave those out of the search. False when no driver is left to try.
bool AvoidAlsaWithoutSoundCard() {
    if (SDL_getenv("SDL_AUDIODRIVER") || SDL_GetHint(SDL_HINT_AUDIODRIVER)) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        // disk and dummy only ever run when asked for by name.
        if (name == "alsa" || name == "sndio" || name == "disk" || name == "dummy") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    return true;
}

void ReportNoDevice(const std::string& why) {
    Log::Info("No audio device (" + why + "); running without sound");
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() : mixer_(std::make_unique<AudioMixer>(kSampleRate, kChannels)) {}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    if (!AvoidAlsaWithoutSoundCard()) {
        ReportNoDevice("no sound card");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoDevice(SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;  // about 23 ms: low enough latency for pick-up sounds
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device->mixer_.get();
    // No allowed changes: SDL converts to the hardware format, so the mixer's format is fixed.
    SDL_AudioSpec have{};
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->device_ == 0) {
        ReportNoDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

bool SdlAudioDevice::Install() {
    auto device = Open();
    if (!device) return false;
    Audio::SetBackend(std::move(device));
    return true;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish, so the mixer may go next
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(self);
    mixer->Mix(
        std::span<float>(reinterpret_cast<float*>(stream), std::size_t(bytes) / sizeof(float)));
}

void SdlAudioDevice::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    mixer_->PlayOneShot(clip, volume);
}

void SdlAudioDevice::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume,
                               bool loop) {
    mixer_->PlayMusic(clip, volume, loop);
}

void SdlAudioDevice::StopMusic() {
    mixer_->StopMusic();
}

void SdlAudioDevice::SetChannelVolume(AudioChannel channel, float volume) {
    mixer_->SetChannelVolume(channel, volume);
}

}  // namespace sr
