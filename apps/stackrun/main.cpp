// stackrun: the desktop game. Sets the game up on the engine, installs sound when there is a
// device, and hands over to the desktop loop.
#include <SDL.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "platform/desktop/app_loop.h"
#include "platform/desktop/app_options.h"
#include "platform/desktop/audio/sdl_audio_device.h"
#include "platform/desktop/sdl_rumble.h"
#include "platform/device.h"
#include "services/vibration/vibration.h"

namespace {

class RumbleBackend : public sr::VibrationBackend {
  public:
    void OneShot(std::int64_t milliseconds, std::int32_t amplitude) override {
        rumble_.Pulse(milliseconds, amplitude);
    }
    void Cancel() override { rumble_.Stop(); }

  private:
    sr::SdlRumble rumble_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = sr::ParseAppOptions(args, error);
    if (!options) {
        std::cerr << "stackrun: " << error << " (try --help)\n";
        return 2;
    }
    if (options->help) {
        std::cout << sr::AppUsage();
        return 0;
    }
    try {
        sr::World world;
        sr::GameOptions game;
        if (options->contentDir) game.contentRoot = *options->contentDir;
        if (options->dataDir) game.dataDir = *options->dataDir;
        game.remoteConfigUrl = options->remoteConfigUrl;
        game.interactive = true;
        if (!sr::SetupGame(world, game, &error)) {
            std::cerr << "stackrun: " << error << "\n";
            return 2;
        }
        // Without a device the game runs silently; the device says so once.
        sr::SdlAudioDevice::Install();
        // Vibration pulses rumble a game controller when one is plugged in.
        sr::Vibration::SetBackend(std::make_unique<RumbleBackend>());
        // Web addresses (the store page of the rating prompt) go to the desktop's browser
        // through SDL, which starts the opener without a shell; Device has checked them first.
        sr::Device::SetUrlOpener(
            [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
        int status = sr::RunApp(world, *options, processStart, std::cout, std::cerr);
        sr::Vibration::SetBackend(nullptr);  // the controller closes while SDL is still up
        sr::Device::SetUrlOpener(nullptr);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "stackrun: " << e.what() << "\n";
        return 1;
    }
}
